#include "game/arm/arm_elastic.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/type_registry.h"
#include "engine/input/input.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "game/arm/stabilizer.h"

void ArmElastic::Describe(engine::TypeInfo<ArmElastic>& t) {
    t.Field("_fakeArm", &ArmElastic::_fakeArm);
    t.Field("_fakeForeArm", &ArmElastic::_fakeForeArm);
    t.Field("_fakeGlove", &ArmElastic::_fakeGlove);
    t.Field("_maxDistance", &ArmElastic::_maxDistance);
    t.Field("_maxDistanceScale", &ArmElastic::_maxDistanceScale);
    t.Field("elasticSpeedUp", &ArmElastic::elasticSpeedUp);
    t.Field("elasticSpeedBack", &ArmElastic::elasticSpeedBack);
    t.Field("_maxDistanceTease", &ArmElastic::_maxDistanceTease);
    t.Field("_elasticMinSize", &ArmElastic::_elasticMinSize);
    t.Field("_target", &ArmElastic::_target);
    t.Field("_startPoint", &ArmElastic::_startPoint);
    t.Field("stabilizerWeight", &ArmElastic::stabilizerWeight);
    t.Field("_flexArm", &ArmElastic::_flexArm);
}
ENGINE_REGISTER_COMPONENT(ArmElastic)

void ArmElastic::OnEnable() {
    // Listens while enabled; events before Start (the frame it was created in) are left alone,
    // since the rest pose is taken there.
    engine::Input& input = GetWorld().Get<engine::Input>();
    Listen(input.onFingerDown, [this](const engine::Finger&) {
        if (started) _tease = true;
    });
    Listen(input.onFingerUp, [this](const engine::Finger&) { _tease = false; });
    Listen(input.onFingerUpdate, [this](const engine::Finger&) {
        if (started) FingerUpdate();
    });
}

// A finger lifted while the component is disabled is not heard, so without this the arm would
// still count as held when enabled again.
void ArmElastic::OnDisable() { _tease = false; }

void ArmElastic::Start() {
    if (_fakeArm) _startPos = _prevPos = _fakeArm->LocalPosition();
    started = true;
    _stabilizers.clear();
    // The list is made once: a stabilizer that is inactive or disabled now is left out and keeps
    // its own mass.
    for (Stabilizer* s : Object().GetComponentsInChildren<Stabilizer>()) {
        if (!s->IsActiveAndEnabled()) continue;
        s->mass = stabilizerWeight;
        _stabilizers.emplace_back(s);
    }
}

// Square means 90 degrees between the two forward axes: 88 is off by 2 and passes, 94 is off by 4
// and fails. With no flex arm, or fewer than two stabilizers, nothing can forbid the stretch.
bool ArmElastic::IsCanTease() const {
    if (!_flexArm) return true;
    const engine::Vector3 flex = _flexArm->Forward();
    for (size_t i = 1; i < _stabilizers.size(); ++i) {
        const Stabilizer* s = _stabilizers[i].Get();
        if (!s) continue;  // a destroyed segment no longer bends the arm
        if (std::abs(engine::Angle(s->GetTransform().Forward(), flex) - 90.0f) > kSquareTolerance) return false;
    }
    return true;
}

void ArmElastic::ScaleForeArmTowards(const engine::Vector3& goal, float dt) {
    if (!_fakeForeArm) return;
    // A step of limited size that ends exactly on the goal: at speed 3 and a frame of 0.02 s the
    // scale moves by at most 0.06.
    _fakeForeArm->SetLocalScale(engine::MoveTowards(_fakeForeArm->LocalScale(), goal, elasticSpeedUp * dt));
}

void ArmElastic::SlideBack(float dt) {
    if (!_fakeArm) return;
    // Covers a share of the remaining way: at speed 6 and 0.02 s that is 12 percent. The clamp
    // keeps a long frame from overshooting the rest position.
    _fakeArm->SetLocalPosition(_prevPos + (_startPos - _prevPos) * engine::Clamp01(elasticSpeedBack * dt));
    _prevPos = _fakeArm->LocalPosition();
}

void ArmElastic::FingerUpdate() {
    if (!_startPoint || !_target) return;
    const float dt = GetWorld().GetTime().deltaTime;
    const float d = engine::Magnitude(_startPoint->Position() - _target->Position());
    // The part of the distance beyond reach, capped: with both limits at 1, a distance of 1.4
    // gives 0.4 and a distance of 3 gives 1. The inner max keeps the range valid if the cap is
    // negative.
    const float e = std::clamp(d - _maxDistance, 0.0f, std::max(0.0f, _maxDistanceTease));
    const bool canTease = IsCanTease();
    // Thinning and sliding have separate thresholds, so the forearm can thin before the arm begins
    // to slide.
    ScaleForeArmTowards(d > _maxDistanceScale && canTease ? _elasticMinSize : engine::Vector3(1), dt);
    if (!_fakeArm) return;
    if (d > _maxDistance && canTease) {
        _fakeArm->SetLocalPosition(_prevPos + (_startPos + engine::Vector3(0, e, 0) - _prevPos) *
                                                  engine::Clamp01(elasticSpeedUp * dt));
        _prevPos = _fakeArm->LocalPosition();
    } else {
        SlideBack(dt);
    }
}

void ArmElastic::LateUpdate() {
    const float dt = GetWorld().GetTime().deltaTime;
    // Without a finger down the fist's target springs back to its rest place beside the
    // character, and the visible arm follows it there the same way it followed the drag: the
    // glove is drawn where the body that hits is, all the way back.
    if (!_tease) {
        if (_startPoint && _target) {
            FingerUpdate();
        } else {
            SlideBack(dt);
            ScaleForeArmTowards(engine::Vector3(1), dt);
        }
    }
    if (engine::Transform* glove = _fakeGlove.Get()) {
        // Cancel the parent's scale so the glove keeps its size.
        const engine::Transform* parent = glove->Parent();
        const engine::Vector3 s = parent ? parent->LossyScale() : engine::Vector3(1);
        auto inv = [](float v) { return std::abs(v) > 1e-6f ? 1.0f / v : 1.0f; };
        glove->SetLocalScale({inv(s.x), inv(s.y), inv(s.z)});
        // The glove is drawn on the fist it stands for, wherever the bent and stretched arm
        // happens to end: what a player sees is where the blows land.
        if (_target) glove->SetPosition(_target->Position());
    }
}

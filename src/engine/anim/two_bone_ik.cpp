#include "engine/anim/two_bone_ik.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/type_registry.h"
#include "engine/scene/scene_object.h"

namespace engine {

void TwoBoneIK::Describe(TypeInfo<TwoBoneIK>& t) {
    t.Field("mid", &TwoBoneIK::mid);
    t.Field("end", &TwoBoneIK::end);
    t.Field("target", &TwoBoneIK::target);
    t.Field("pole", &TwoBoneIK::pole);
    t.Field("weight", &TwoBoneIK::weight);
}
ENGINE_REGISTER_COMPONENT(TwoBoneIK)

void TwoBoneIK::LateUpdate() { Solve(); }

void TwoBoneIK::Solve() {
    Transform& upper = GetTransform();
    Transform* m = mid.Get();
    Transform* e = end.Get();
    Transform* t = target.Get();
    if (!m || !e || !t || weight <= 0) return;

    const Vector3 a = upper.Position();
    const Vector3 b = m->Position();
    const Vector3 c = e->Position();
    const float lab = glm::length(b - a);
    const float lcb = glm::length(c - b);
    if (lab < kEpsilon || lcb < kEpsilon) return;
    const Vector3 goal = LerpUnclamped(c, t->Position(), Clamp01(weight));
    Vector3 toGoal = goal - a;
    float lat = glm::length(toGoal);
    if (lat < kEpsilon) return;
    // Keep the target within reach (a hair short of straight, so the elbow direction stays defined).
    lat = std::clamp(lat, std::abs(lab - lcb) + 1e-4f, lab + lcb - 1e-4f);
    const Vector3 dir = toGoal / glm::length(toGoal);

    // The elbow lies in the plane of the chain direction and the pole, at the angle the law of
    // cosines gives for the three side lengths.
    Vector3 bend = ProjectOnPlane(pole, dir);
    if (SqrMagnitude(bend) < 1e-8f) bend = ProjectOnPlane(b - a, dir);
    if (SqrMagnitude(bend) < 1e-8f) bend = ProjectOnPlane(Vec3::up, dir);
    bend = Normalized(bend);
    const float cosA = std::clamp((lab * lab + lat * lat - lcb * lcb) / (2 * lab * lat), -1.0f, 1.0f);
    const float sinA = std::sqrt(std::max(0.0f, 1 - cosA * cosA));
    const Vector3 elbow = a + (dir * cosA + bend * sinA) * lab;
    const Vector3 hand = a + dir * lat;

    // Turn the upper bone so its child lands on the elbow, then the mid bone so the end lands on
    // the hand.
    upper.SetRotation(FromToRotation(b - a, elbow - a) * upper.Rotation());
    const Vector3 c2 = e->Position(), b2 = m->Position();
    m->SetRotation(FromToRotation(c2 - b2, hand - b2) * m->Rotation());
}

}  // namespace engine

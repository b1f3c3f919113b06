// The camera rig: follower, shaker, view borders and the constant-width lens.

#include <algorithm>
#include <cmath>

#include "engine/scene/type_registry.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/tween/tween.h"
#include "game/camera/camera_constant_width.h"
#include "game/camera/camera_follow.h"
#include "game/camera/camera_shaker.h"
#include "game/camera/camera_world_borders.h"
#include "game/props/prop_behaviour.h"

namespace Game {

void ShakeParameters::Describe(engine::TypeInfo<ShakeParameters>& t) {
    t.Field("shakeDuration", &ShakeParameters::shakeDuration);
    t.Field("shakeStrength", &ShakeParameters::shakeStrength);
    t.Field("shakeVibrato", &ShakeParameters::shakeVibrato);
}
ENGINE_REGISTER_STRUCT(ShakeParameters)

// ---- CameraFollow

void CameraFollow::Describe(engine::TypeInfo<CameraFollow>& t) {
    t.Field("shaker", &CameraFollow::shaker);
    t.Field("worldBorders", &CameraFollow::worldBorders);
    t.Field("smooth", &CameraFollow::smooth);
    t.Field("lockX", &CameraFollow::lockX);
    t.Field("lockY", &CameraFollow::lockY);
    t.Field("lockZ", &CameraFollow::lockZ);
}
ENGINE_REGISTER_COMPONENT(CameraFollow)

engine::Vector3 CameraFollow::Target() const {
    const engine::Vector3 own = GetTransform().Position();
    // The followed transform is read unchecked here, so callers must test it first, as Set and
    // Update do.
    const engine::Vector3 p = following->Position() + offset;
    // A locked axis returns the camera's own coordinate: with lockX and the camera at x 3, a
    // player at x 10 still gives 3.
    return engine::Vector3(lockX ? own.x : p.x, lockY ? own.y : p.y, lockZ ? own.z : p.z);
}

// Does not move the borders; they wait for the next UpdateBorders call.
void CameraFollow::Set() {
    if (!following) return;
    GetTransform().SetPosition(Target());
    GetTransform().SetRotation(rotation);
}

void CameraFollow::UpdateBorders() {
    if (worldBorders && following) worldBorders->UpdatePosition(following->Position());
}

void CameraFollow::Update() {
    // The easing below takes a share of the way each frame, whatever the frame's length: a frame
    // with no game time (a pause) must not move the camera on.
    if (!following || GetWorld().GetTime().deltaTime <= 0) return;
    engine::Transform& t = GetTransform();
    const engine::Vector3 p = t.Position();
    // With smooth 0.2 a gap of 10 units closes by 2, then by 1.6. The clamp keeps larger settings
    // from overshooting the target.
    t.SetPosition(p + (Target() - p) * std::clamp(smooth, 0.0f, 1.0f));
    t.SetRotation(rotation);
    // Comes after the move because the borders are worked out from the camera's pose.
    UpdateBorders();
}

// ---- CameraShaker

void CameraShaker::Describe(engine::TypeInfo<CameraShaker>& t) {
    t.Field("punch", &CameraShaker::punch);
    t.Field("hardPunch", &CameraShaker::hardPunch);
    t.Field("explosion", &CameraShaker::explosion);
}
ENGINE_REGISTER_COMPONENT(CameraShaker)

bool CameraShaker::IsShaking() const { return shakeTween.IsPlaying(); }

void CameraShaker::Shake(const ShakeParameters& p) {
    // Shakes never overlap: the previous one jumps to its end first.
    shakeTween.Kill(true);
    // Randomness 90 degrees, no snapping, fading out, on all three axes.
    shakeTween = engine::ShakeLocalPosition(GetTransform(), p.shakeDuration, p.shakeStrength, p.shakeVibrato, 90.0f,
                                            /*fadeOut*/ true);
}

// ---- Borders

void WorldBorder::Describe(engine::TypeInfo<WorldBorder>&) {}
ENGINE_REGISTER_COMPONENT(WorldBorder)

void WorldBorder::UpdatePosition(const engine::Vector3& position) {
    // Position and rotation are both set in world space, so a border stays square to the world
    // axes even under a tilted parent.
    GetTransform().SetPosition(position);
    GetTransform().SetRotation(engine::QuatIdentity());
}

void WorldBorder::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag("Prop")) return;
    // The tag is read from the collider that entered, but the component may sit on a parent, and
    // then that parent's object is the one destroyed.
    Props::PropBehaviour* prop = other.GetComponentInParent<Props::PropBehaviour>();
    if (prop && prop->IsHit()) GetWorld().Destroy(&prop->Object());
}

void CameraWorldBorders::Describe(engine::TypeInfo<CameraWorldBorders>& t) {
    t.Field("forward", &CameraWorldBorders::forward);
    t.Field("back", &CameraWorldBorders::back);
    t.Field("forwardOffset", &CameraWorldBorders::forwardOffset);
    t.Field("backOffset", &CameraWorldBorders::backOffset);
}
ENGINE_REGISTER_COMPONENT(CameraWorldBorders)

void CameraWorldBorders::Awake() { camera = GetComponent<engine::Camera>(); }

// Both borders are used without a test, so they must be assigned wherever a camera is present.
void CameraWorldBorders::UpdatePosition(const engine::Vector3& position) {
    if (!camera) return;
    // The straight distance to the position serves as the viewport depth for both edges.
    const float d = glm::length(camera->GetTransform().Position() - position);
    const engine::Vector3 top = camera->ViewportToWorldPoint(engine::Vector3(0.5f, 1.0f, d));
    const engine::Vector3 bottom = camera->ViewportToWorldPoint(engine::Vector3(0.5f, 0.0f, d));
    forward->UpdatePosition(top + forwardOffset);
    back->UpdatePosition(bottom + backOffset);
}

}  // namespace Game

// ---- Lens

void CameraConstantWidth::Describe(engine::TypeInfo<CameraConstantWidth>& t) {
    t.Field("DefaultResolution", &CameraConstantWidth::DefaultResolution);
    t.Field("WidthOrHeight", &CameraConstantWidth::WidthOrHeight);
    t.Field("KeepHeightWhenWider", &CameraConstantWidth::KeepHeightWhenWider);
}
ENGINE_REGISTER_COMPONENT(CameraConstantWidth)

void CameraConstantWidth::Start() {
    componentCamera = GetComponent<engine::Camera>();
    if (!componentCamera) return;
    // Overwrites a size given through SetOrthographicSize before Start; one given later is picked
    // up by the next Update.
    initialSize = componentCamera->orthographicSize;
    targetAspect = DefaultResolution.x / DefaultResolution.y;
    // Read once, before Update starts writing fieldOfView; taking it again later would build each
    // correction on the last.
    initialFov = componentCamera->fieldOfView;
    // The angle cannot be scaled by the aspect directly, only its half-angle tangent can: 60
    // degrees at 720 by 1280 gives about 36 across.
    horizontalFov = 2.0f * std::atan(std::tan(initialFov * engine::kDeg2Rad / 2.0f) * targetAspect) * engine::kRad2Deg;
}

void CameraConstantWidth::Update() {
    if (!componentCamera) return;
    const float aspect = componentCamera->Aspect();
    // A weight of 0 keeps the width and 1 the height. On a 1.78 screen against a designed 0.5625,
    // KeepHeightWhenWider forces 1 whatever WidthOrHeight says.
    const float w = KeepHeightWhenWider && aspect > targetAspect ? 1.0f : std::clamp(WidthOrHeight, 0.0f, 1.0f);
    if (componentCamera->orthographic) {
        // Size 5 designed for aspect 0.5625 becomes 6.25 at 0.45, and the visible width stays
        // 5.625.
        const float s = initialSize * (targetAspect / aspect);
        componentCamera->orthographicSize = s + (initialSize - s) * w;
    } else {
        // Inverts the formula in Start for the present aspect: the designed aspect gives back
        // initialFov, while 36 degrees across at 0.45 needs about 71.6 vertically.
        const float f = 2.0f * std::atan(std::tan(horizontalFov * engine::kDeg2Rad / 2.0f) / aspect) * engine::kRad2Deg;
        componentCamera->fieldOfView = f + (initialFov - f) * w;
    }
}

void FixMobileDepth::Describe(engine::TypeInfo<FixMobileDepth>&) {}
ENGINE_REGISTER_COMPONENT(FixMobileDepth)

void FixMobileDepth::Awake() {
    // The flag is added with OR so that depth modes already set on the camera remain.
    if (auto* cam = GetComponent<engine::Camera>()) cam->depthTextureMode |= engine::kDepthTextureDepth;
}

/*
 * Turns finger movement into a body's velocity in two stages. Update adds the fingers' screen
 * delta to targetScreenPoint, and FixedUpdate converts that point to world space, bounds it and
 * sets the velocity that closes the gap. targetSet links the two: it is raised on the first frame
 * with fingers and dropped when none remain.
 */
#include "game/arm/pinch_drag_translate_rigidbody.h"

#include <cmath>

#include "engine/scene/type_registry.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace Pinch {

void PinchDragTranslateRigidbody::Describe(engine::TypeInfo<PinchDragTranslateRigidbody>& t) {
    t.Field("Use", &PinchDragTranslateRigidbody::Use);
    t.Field("_camera", &PinchDragTranslateRigidbody::_camera);
    t.Field("damping", &PinchDragTranslateRigidbody::damping);
    t.Field("centerPos", &PinchDragTranslateRigidbody::centerPos);
    t.Field("radius", &PinchDragTranslateRigidbody::radius);
}
ENGINE_REGISTER_COMPONENT(PinchDragTranslateRigidbody)

void PinchDragTranslateRigidbody::Awake() { rb = GetComponent<engine::RigidBody>(); }

engine::Camera* PinchDragTranslateRigidbody::ResolveCamera() {
    engine::Camera* camera = _camera ? _camera.Get() : engine::Camera::Main(GetWorld());
    if (!camera && !reportedNoCamera) {
        // Once: the drag simply stays off until a camera exists.
        engine::Log::Error("{}: PinchDragTranslateRigidbody has no camera and there is no main camera; it does not drag",
                           engine::ObjectPath(Object()));
    }
    // Clearing this once a camera is found lets a later loss be logged again.
    reportedNoCamera = !camera;
    return camera;
}

void PinchDragTranslateRigidbody::Update() {
    engine::RigidBody* body = rb.Get();
    // Drops the velocity left by FixedUpdate, so the body does not coast after the fingers lift.
    if (body && !body->IsKinematic()) {
        body->SetVelocity(engine::Vector3(0));
        body->SetAngularVelocity(engine::Vector3(0));
    }
    engine::FingerBuffer buffer;
    const int count = Use.GetFingers(GetWorld().Get<engine::Input>(), buffer);
    engine::Camera* camera = ResolveCamera();
    if (!camera) return;
    if (count == 0) {
        targetSet = false;
        return;
    }
    // Starting from the body's own screen position keeps it from jumping to the finger. Only x and
    // y change afterwards, so z stays as captured for the whole drag.
    if (!targetSet) {
        targetSet = true;
        targetScreenPoint = camera->WorldToScreenPoint(GetTransform().Position());
    }
    const engine::Vector2 delta = engine::Input::GetScreenDelta({buffer.data(), size_t(count)});
    targetScreenPoint.x += delta.x;
    targetScreenPoint.y += delta.y;
}

void PinchDragTranslateRigidbody::FixedUpdate() {
    engine::RigidBody* body = rb.Get();
    if (!body || !targetSet) return;
    engine::Camera* camera = _camera ? _camera.Get() : engine::Camera::Main(GetWorld());
    if (!camera) return;
    const float h = GetWorld().GetTime().fixedDeltaTime;
    if (h <= 0) return;
    const engine::Vector3 p = GetTransform().Position();
    engine::Vector3 q = camera->ScreenToWorldPoint(targetScreenPoint);
    if (centerPos) q = centerPos->Position() + engine::ClampMagnitude(q - centerPos->Position(), radius);
    // With damping 10 and h 0.02, f is about 0.18, so a gap of 1 unit gives a velocity near 9 and
    // shrinks by 0.18 in the step. Negative damping gives 50 and closes it fully; zero gives no
    // movement.
    const float f = damping < 0 ? 1.0f : 1.0f - std::exp(-damping * h);
    body->SetVelocity((q - p) / h * f);
}

}  // namespace Pinch

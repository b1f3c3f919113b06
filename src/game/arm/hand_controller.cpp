/*
 * Eases the object's world height towards yPos late in each frame. Trigger callbacks only switch
 * that goal, while velocity carries the smoothing from one frame to the next.
 */
#include "game/arm/hand_controller.h"

#include <limits>

#include "engine/scene/type_registry.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

void HandController::Describe(engine::TypeInfo<HandController>& t) {
    t.Field("smoothSpeed", &HandController::smoothSpeed);
    t.Field("yPos", &HandController::yPos);
}
ENGINE_REGISTER_COMPONENT(HandController)

void HandController::LateUpdate() {
    const float dt = GetWorld().GetTime().deltaTime;
    // A zero step would also make the smoothing time zero, since it is smoothSpeed * dt. With 25,
    // frames of 0.02 s give 0.5 s, and frames of 0.01 s give 0.25 s.
    if (dt <= 0) return;
    engine::Transform& t = GetTransform();
    const engine::Vector3 p = t.Position();
    // No speed limit; x and z stay where they are.
    const engine::Vector3 s = engine::SmoothDamp(p, {p.x, yPos, p.z}, velocity, smoothSpeed * dt, dt,
                                                 std::numeric_limits<float>::infinity());
    t.SetPosition({p.x, s.y, p.z});
}

void HandController::OnTriggerEnter(engine::Collider& other) {
    if (other.CompareTag("HeightTrigger")) yPos = kLowHeight;
}

void HandController::OnTriggerExit(engine::Collider& other) {
    if (other.CompareTag("HeightTrigger")) yPos = kHighHeight;
}

/*
 * Keeps an object spanning the gap between two referenced transforms. Awake looks up the optional
 * body, records the starting scale and fits the object once, so it is in place before its first
 * physics step; FixedUpdate then repeats the same fit from the points' current positions.
 */
#include "game/physics/collider_controller.h"

#include "engine/scene/type_registry.h"
#include "engine/scene/transform.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/scene_object.h"

namespace Game {

void ColliderController::Describe(engine::TypeInfo<ColliderController>& t) {
    t.Field("startPos", &ColliderController::startPos);
    t.Field("endPos", &ColliderController::endPos);
}
ENGINE_REGISTER_COMPONENT(ColliderController)

void ColliderController::Awake() {
    // Without a body of its own it moves its transform instead.
    rb = GetComponent<engine::RigidBody>();
    // Must be read before the first Stretch overwrites the scale; every later fit takes x and z
    // from here.
    initialScale = GetTransform().LocalScale();
    if (!startPos || !endPos) {
        engine::Log::Error("{}: ColliderController needs startPos and endPos; it does nothing",
                           engine::ObjectPath(Object()));
    }
    Stretch();
}

void ColliderController::FixedUpdate() { Stretch(); }

void ColliderController::Stretch() {
    // Checked on every fit, as a Ref turns null once its target is destroyed; the object then
    // keeps its last pose.
    if (!startPos || !endPos) return;
    // Points at y 0 and y 8 give a height scale of 2 and a centre at y 4.
    const engine::Vector3 a = startPos->Position();
    const engine::Vector3 b = endPos->Position();
    engine::Transform& t = GetTransform();
    // The shapes it carries are four units tall at scale 1.
    t.SetLocalScale(engine::Vector3(initialScale.x, engine::Magnitude(b - a) * 0.25f, initialScale.z));
    if (engine::RigidBody* body = rb.Get()) {
        body->SetPosition((a + b) * 0.5f);
    } else {
        t.SetPosition((a + b) * 0.5f);
    }
    t.SetRotation(engine::FromToRotation(engine::Vec3::up, b - a));
}

}  // namespace Game

#include "game/arm/hand_follower.h"

#include "engine/scene/type_registry.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

void HandFollower::Describe(engine::TypeInfo<HandFollower>& t) { t.Field("target", &HandFollower::target); }
ENGINE_REGISTER_COMPONENT(HandFollower)

void HandFollower::Awake() { rb = GetComponent<engine::RigidBody>(); }

void HandFollower::FixedUpdate() {
    // A physics move, so that a kinematic fist with continuous collision sweeps along the way
    // and reports everything it passes through in this step.
    if (engine::RigidBody* body = rb.Get(); body && target) body->MovePosition(target->Position());
}

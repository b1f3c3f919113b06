/*
 * Clears linear and angular velocity of the body Awake looked up; because this runs in Update,
 * several physics steps within one frame can still build up speed.
 */
#include "game/physics/reset_velocity.h"

#include "engine/scene/type_registry.h"
#include "game/physics/own_body.h"

void ResetVelocity::Describe(engine::TypeInfo<ResetVelocity>&) {}
ENGINE_REGISTER_COMPONENT(ResetVelocity)

void ResetVelocity::Awake() { rb = Game::OwnBody(*this, "ResetVelocity"); }

void ResetVelocity::Update() {
    engine::RigidBody* body = rb.Get();
    if (!body) return;
    body->SetVelocity(engine::Vector3(0.0f));
    body->SetAngularVelocity(engine::Vector3(0.0f));
}

/*
 * Limits a body's linear speed at each physics step, leaving slower bodies untouched and spin
 * unlimited.
 */
#include "game/physics/velocity_clamp.h"

#include <algorithm>

#include "engine/scene/type_registry.h"
#include "game/physics/own_body.h"

void VelocityClamp::Describe(engine::TypeInfo<VelocityClamp>& t) {
    t.Field("maxVelocity", &VelocityClamp::maxVelocity);
}
ENGINE_REGISTER_COMPONENT(VelocityClamp)

void VelocityClamp::Awake() { rb = Game::OwnBody(*this, "VelocityClamp"); }

void VelocityClamp::FixedUpdate() {
    engine::RigidBody* body = rb.Get();
    if (!body) return;
    const engine::Vector3 v = body->Velocity();
    // A negative cap would turn the body round; it stops it instead.
    const float cap = std::max(maxVelocity, 0.0f);
    // Compares squared lengths: with a cap of 10, (6, 0, 8) gives 100 and stays, while (12, 0, 16)
    // gives 400 and becomes (6, 0, 8).
    if (engine::SqrMagnitude(v) > cap * cap) body->SetVelocity(engine::ClampMagnitude(v, cap));
}

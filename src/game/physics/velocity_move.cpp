/*
 * Replaces the body's whole velocity at each physics step, so speed gained from gravity or pushes
 * is discarded.
 */
#include "game/physics/velocity_move.h"

#include "engine/scene/type_registry.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "game/physics/own_body.h"

void VelocityMove::Describe(engine::TypeInfo<VelocityMove>& t) { t.Field("forceMult", &VelocityMove::forceMult); }
ENGINE_REGISTER_COMPONENT(VelocityMove)

void VelocityMove::Start() { rb = Game::OwnBody(*this, "VelocityMove"); }

void VelocityMove::FixedUpdate() {
    engine::RigidBody* body = rb.Get();
    if (!body) return;
    // With a 0.02 s step and a forceMult of 100, the speed is 2 units per second.
    body->SetVelocity(GetTransform().Forward() * GetWorld().GetTime().fixedDeltaTime * forceMult);
}

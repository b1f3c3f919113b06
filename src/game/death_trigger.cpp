/*
 * Destroys the object of each collider that enters, without checking its tag or looking for a
 * parent.
 */
#include "game/death_trigger.h"

#include "engine/scene/type_registry.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

void DeathTrigger::Describe(engine::TypeInfo<DeathTrigger>&) {}
ENGINE_REGISTER_COMPONENT(DeathTrigger)

void DeathTrigger::OnTriggerEnter(engine::Collider& other) { GetWorld().Destroy(&other.Object()); }

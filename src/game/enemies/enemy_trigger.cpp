/*
 * Makes an empty component known to the engine by type alone.
 */
#include "game/enemies/enemy_trigger.h"

#include "engine/scene/type_registry.h"

namespace Game::Enemies {

void EnemyTrigger::Describe(engine::TypeInfo<EnemyTrigger>&) {}
ENGINE_REGISTER_COMPONENT(EnemyTrigger)

}  // namespace Game::Enemies

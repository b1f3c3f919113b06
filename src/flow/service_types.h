#pragma once
// Forward declarations of the game flow's types (the factory, the registry, the scene managers,
// the state machine), with those of the services.

#include "services/service_types.h"

namespace Infrastructure {
class IGameFactory;
class AllServices;
}  // namespace Infrastructure
namespace Infrastructure::Managers {
class PrefabManager;
class UIManager;
class AudioManager;
class ProjectManager;
}  // namespace Infrastructure::Managers
namespace Infrastructure::States {
class GameStateMachine;
}

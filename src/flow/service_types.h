#pragma once
// Forward declarations of the game flow's types (the registry, the scene managers, the state
// machine), with those of the services.

#include "flow/states/state_types.h"
#include "services/service_types.h"

namespace Infrastructure {
class AllServices;
}
namespace Infrastructure::Managers {
class PrefabManager;
class UIManager;
class AudioManager;
}  // namespace Infrastructure::Managers

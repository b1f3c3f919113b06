#pragma once
// Forward declarations of the services the game flow passes around.

namespace Services::Timer {
class ITimerService;
}
namespace Services::DynamicObjects {
class IDynamicObjects;
}
namespace Services::DataService {
template <class T> class IDataService;
}
namespace Infrastructure {
class Progress;
}
namespace Services::Audio {
class AudioService;
}
namespace Services::Haptic {
class HapticService;
}
namespace Services::UI {
class UIService;
}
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

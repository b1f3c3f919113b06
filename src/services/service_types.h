#pragma once
// Forward declarations of the services, for headers that pass them around (the game flow, the
// level, the screens) without needing their definitions.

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
class IGameFactory;
}
namespace Infrastructure::Managers {
class ProjectManager;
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

/*
 * Fills the service registry while the state is being constructed, then starts the game flow when
 * it is entered. Registration belongs to the constructor because GameStateMachine fetches services
 * for the later states right after building this one. Enter sets the frame rate and hands over to
 * ResetState, so the machine does not rest here.
 */
#include "flow/states/boot_state.h"

#include "engine/scene/world.h"
#include "flow/all_services.h"
#include "flow/game_factory.h"
#include "flow/managers/prefab_manager.h"
#include "flow/states/game_state_machine.h"
#include "flow/states/reset_state.h"
#include "services/audio/audio_manager.h"
#include "services/audio/audio_service.h"
#include "services/data/data_service.h"
#include "services/data/progress.h"
#include "services/dynamic_objects/dynamic_objects.h"
#include "services/haptic/haptic_service.h"
#include "services/timer/timer_service.h"
#include "ui/ui_manager.h"
#include "ui/ui_service.h"

namespace Infrastructure::States {

using Services::Audio::AudioService;
using Services::DataService::DataService;
using Services::DataService::IDataService;
using Services::DynamicObjects::DynamicObjects;
using Services::DynamicObjects::IDynamicObjects;
using Services::Haptic::HapticService;
using Services::Timer::ITimerService;
using Services::Timer::TimerService;
using Services::UI::UIService;

namespace {
constexpr int kTargetFrameRate = 120;
}  // namespace

BootState::BootState(GameStateMachine* stateMachine, AllServices& services, Managers::PrefabManager* prefabManager,
                     Managers::UIManager* uiManager, Managers::AudioManager* audioManager)
    : stateMachine(stateMachine),
      services(services),
      prefabManager(prefabManager),
      uiManager(uiManager),
      audioManager(audioManager) {
    // RegisterServices reads the registry reference and the manager pointers, so the initializer
    // list must have set them by now.
    RegisterServices();
}

// The order follows the dependencies: the progress data comes before audio and haptics, which take
// it, and the UI service comes last because it takes all three.
void BootState::RegisterServices() {
    engine::World& world = prefabManager->GetWorld();
    services.RegisterSingle<ITimerService>(std::make_unique<TimerService>(world));
    services.RegisterSingle<IDynamicObjects>(std::make_unique<DynamicObjects>(world));
    services.RegisterSingle<IGameFactory>(std::make_unique<GameFactory>(prefabManager));
    services.RegisterSingle<IDataService<Progress>>(std::make_unique<DataService<Progress>>(world));
    services.RegisterSingle<AudioService>(
        std::make_unique<AudioService>(audioManager, services.Single<IDataService<Progress>>()));
    services.RegisterSingle<HapticService>(
        std::make_unique<HapticService>(world, services.Single<IDataService<Progress>>()));
    services.RegisterSingle<UIService>(std::make_unique<UIService>(uiManager, services.Single<IDataService<Progress>>(),
                                                                   services.Single<AudioService>(),
                                                                   services.Single<HapticService>()));
}

void BootState::Enter() {
    prefabManager->GetWorld().GetTime().targetFrameRate = kTargetFrameRate;
    // Exits this state from within its own Enter. ResetState leads on to LoadState inside the same
    // call, so the machine has moved past BootState when it returns.
    stateMachine->Enter<ResetState>();
}

void BootState::Exit() {}

}  // namespace Infrastructure::States

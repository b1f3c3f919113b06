// The seven states of the game flow.

#include <algorithm>

#include "engine/core/math.h"
#include "engine/scene/world.h"
#include "flow/all_services.h"
#include "flow/game_factory.h"
#include "flow/managers/prefab_manager.h"
#include "flow/states/boot_state.h"
#include "flow/states/game_fail_state.h"
#include "flow/states/game_idle_state.h"
#include "flow/states/game_play_state.h"
#include "flow/states/game_state_machine.h"
#include "flow/states/game_win_state.h"
#include "flow/states/load_state.h"
#include "flow/states/reset_state.h"
#include "game/camera/camera_follow.h"
#include "game/level.h"
#include "game/player/player.h"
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
constexpr int kWinReward = 30;
}  // namespace

// ---- BootState

BootState::BootState(GameStateMachine* stateMachine, AllServices& services, Managers::PrefabManager* prefabManager,
                     Managers::UIManager* uiManager, Managers::AudioManager* audioManager)
    : stateMachine(stateMachine),
      services(services),
      prefabManager(prefabManager),
      uiManager(uiManager),
      audioManager(audioManager) {
    // The machine is still inside its own constructor here, so its pointer may be passed on, but
    // no state can be entered yet.
    RegisterServices();
}

// Each Single call needs its service to be registered already. That fixes the order: the progress
// data before audio and haptics, and the UI service after all three and the factory.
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
    // The UI service receives the machine while the state table is still being filled, so it can
    // keep the pointer for later but cannot change states during its construction.
    services.RegisterSingle<UIService>(std::make_unique<UIService>(
        uiManager, stateMachine, services.Single<IDataService<Progress>>(), services.Single<AudioService>(),
        services.Single<HapticService>(), services.Single<IGameFactory>()));
}

// Only the start of a chain: the nested Enter calls run reset and load as well, and the machine
// normally rests in GameIdleState by the time this returns.
void BootState::Enter() {
    prefabManager->GetWorld().GetTime().targetFrameRate = kTargetFrameRate;
    stateMachine->Enter<ResetState>();
}

void BootState::Exit() {}

// ---- ResetState

ResetState::ResetState(GameStateMachine* stateMachine, IDynamicObjects* dynamicObjects, UIService* uiService,
                       IDataService<Progress>* dataService, ITimerService* timerService)
    : stateMachine(stateMachine),
      dynamicObjects(dynamicObjects),
      uiService(uiService),
      dataService(dataService),
      timerService(timerService) {}

void ResetState::Enter() {
    // When the flow comes from play, GamePlayState's Exit has already run, so the level and the
    // player were stopped before they are disposed.
    dynamicObjects->DisposeAll();
    // Timers made by the level's entities go with the level; named ones ("PropsFeedback") stay.
    timerService->RemoveUnnamed();
    dataService->Reset();
    uiService->Reset();
    // Nothing may be cleaned up after this line, because the new level and player are created
    // inside the call.
    stateMachine->Enter<LoadState>();
}

void ResetState::Exit() {}

// ---- LoadState

LoadState::LoadState(GameStateMachine* stateMachine, IDynamicObjects* dynamicObjects, IGameFactory* gameFactory,
                     IDataService<Progress>* dataService)
    : stateMachine(stateMachine), dynamicObjects(dynamicObjects), gameFactory(gameFactory), dataService(dataService) {}

// The level is loaded first and tested before anything else happens, so a failed load leaves no
// player behind and never reaches GameIdleState.
void LoadState::Enter() {
    engine::SceneObject* level = gameFactory->LoadLevel(dataService->Data().level());
    // A level template that would not load has been reported and the game is quitting.
    if (!level) return;
    // Registering the object is what lets the next ResetState remove it through DisposeAll.
    dynamicObjects->AddObject("level", level);
    dynamicObjects->AddObject("player", gameFactory->LoadPlayer());
    // Both objects must be loaded by now, as the idle state uses the factory's player and level at
    // once.
    stateMachine->Enter<GameIdleState>();
}

void LoadState::Exit() {}

// ---- GameIdleState

GameIdleState::GameIdleState(GameStateMachine* stateMachine, UIService* uiService, IGameFactory* gameFactory,
                             HapticService* hapticService, AudioService* audioService, IDynamicObjects* dynamicObjects,
                             ITimerService* timerService)
    : stateMachine(stateMachine),
      uiService(uiService),
      gameFactory(gameFactory),
      hapticService(hapticService),
      audioService(audioService),
      dynamicObjects(dynamicObjects),
      timerService(timerService) {}

// Prepares the new player and level but starts neither; that is left to GamePlayState. The
// factory's Player, Level and CameraFollow must all be non-null here.
void GameIdleState::Enter() {
    gameFactory->Player()->Init(stateMachine, gameFactory);
    ::Game::Level* level = gameFactory->Level();
    level->Init(stateMachine, gameFactory, uiService, audioService, hapticService, dynamicObjects, timerService);
    ::Game::CameraFollow* camera = gameFactory->CameraFollow();
    // The transform belongs to the player just loaded. The camera has to be pointed at it again
    // after each reset, which disposes the earlier player.
    camera->Follow(&gameFactory->Player()->GetTransform());
    // Offset and rotation come from the level, so each level can frame the player in its own way.
    camera->SetOffset(level->cameraOffset);
    camera->SetRotation(level->cameraRotation);
    camera->Set();
    // Shown last, when the player, the level and the camera are already set up. The machine then
    // waits here until another state is entered, usually through a request to play.
    uiService->ShowMainScreen();
}

void GameIdleState::Exit() {}

// ---- GamePlayState

GamePlayState::GamePlayState(GameStateMachine* stateMachine, IDataService<Progress>* dataService, UIService* uiService,
                             IGameFactory* gameFactory, HapticService* hapticService, AudioService* audioService)
    : stateMachine(stateMachine),
      dataService(dataService),
      uiService(uiService),
      gameFactory(gameFactory),
      hapticService(hapticService),
      audioService(audioService) {}

// The haptic and audio services may be null and are then skipped, while the UI service, the player
// and the level are required.
void GamePlayState::Enter() {
    // The devices get ready before play, so that the first sound and vibration do not allocate.
    if (hapticService) hapticService->Prepare();
    if (audioService) audioService->Prepare();
    uiService->ShowGameScreen();
    // The player starts before the level, so whatever the level's start does finds a player
    // already in play.
    gameFactory->Player()->StartGame();
    gameFactory->Level()->StartGame();
}

// Runs on every way out of play, so the stop does not depend on which state comes next. After a
// win or a failure the next state's Enter calls the player's StopGame once more, so that method
// has to accept a second call.
void GamePlayState::Exit() {
    // The copies may already be marked for destruction (a restart): they still exist this frame.
    if (auto* p = gameFactory->Player()) p->StopGame();
    if (auto* l = gameFactory->Level()) l->StopGame();
}

// ---- GameWinState

GameWinState::GameWinState(GameStateMachine* stateMachine, IDataService<Progress>* dataService, UIService* uiService,
                           IGameFactory* gameFactory)
    : stateMachine(stateMachine), dataService(dataService), uiService(uiService), gameFactory(gameFactory) {}

// Each entry adds a level and a reward, so entering this state twice for one win would count it
// twice.
void GameWinState::Enter() {
    gameFactory->Player()->StopGame();
    // A reference, so the changes below reach the data that Save is called for. The level is
    // limited before the step: kMaxLevel drops to kMaxLevel - 1 and comes back to kMaxLevel, while
    // a lower level n becomes n + 1.
    Progress& progress = dataService->Data();
    // The last level number stays the last one, and money stops at the largest storable sum.
    progress.level(std::min(progress.level(), Progress::kMaxLevel - 1) + 1);
    // The screen shows the difference from this sum rather than kWinReward, because the limit can
    // cut the reward: with room for 10, a reward of 30 shows as 10.
    const int moneyBefore = progress.money();
    progress.money(Progress::AddMoney(moneyBefore, kWinReward));
    // Saving comes before the screen, so the reward is already handed over when the player can act
    // on it.
    dataService->Save();
    uiService->ShowCompleteLevelScreen(progress.money() - moneyBefore);
}

void GameWinState::Exit() {}

// ---- GameFailState

GameFailState::GameFailState(GameStateMachine* stateMachine, UIService* uiService, IGameFactory* gameFactory)
    : stateMachine(stateMachine), uiService(uiService), gameFactory(gameFactory) {}

// Unlike a win, a failure leaves the level number and the money untouched and saves nothing.
void GameFailState::Enter() {
    gameFactory->Player()->StopGame();
    uiService->ShowFailLevelScreen();
}

void GameFailState::Exit() {}

}  // namespace Infrastructure::States

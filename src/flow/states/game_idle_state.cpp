/*
 * Wires up a freshly loaded level and leaves the game waiting on the main screen. Enter gives the
 * player and the level what they need, points the camera at the player with the level's own offset
 * and rotation, and shows the screen last. LoadState must have loaded both objects first, because
 * their pointers are used directly.
 */
#include "flow/states/game_idle_state.h"

#include "flow/game_factory.h"
#include "flow/states/game_state_machine.h"
#include "game/camera/camera_follow.h"
#include "game/level.h"
#include "game/player/player.h"
#include "services/audio/audio_service.h"
#include "services/dynamic_objects/dynamic_objects.h"
#include "services/haptic/haptic_service.h"
#include "ui/ui_service.h"

namespace Infrastructure::States {

using Services::Audio::AudioService;
using Services::DynamicObjects::IDynamicObjects;
using Services::Haptic::HapticService;
using Services::Timer::ITimerService;
using Services::UI::UIService;

namespace {
}  // namespace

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

void GameIdleState::Enter() {
    gameFactory->Player()->Init(gameFactory);
    ::Game::Level* level = gameFactory->Level();
    level->Init(gameFactory, audioService, hapticService, dynamicObjects, timerService);
    ::Game::CameraFollow* camera = gameFactory->CameraFollow();
    // The player of the previous run went with ResetState's disposal, so the camera needs the new
    // player's transform after each load.
    camera->Follow(&gameFactory->Player()->GetTransform());
    camera->SetOffset(level->cameraOffset);
    camera->SetRotation(level->cameraRotation);
    camera->Set();
    uiService->ShowMainScreen();
}

void GameIdleState::Exit() {}

}  // namespace Infrastructure::States

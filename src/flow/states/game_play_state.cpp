#include "flow/states/game_play_state.h"

#include "flow/game_factory.h"
#include "flow/states/game_state_machine.h"
#include "game/level.h"
#include "game/player/player.h"
#include "services/audio/audio_service.h"
#include "services/data/data_service.h"
#include "services/data/progress.h"
#include "services/haptic/haptic_service.h"
#include "ui/ui_service.h"

namespace Infrastructure::States {

using Services::Audio::AudioService;
using Services::DataService::IDataService;
using Services::Haptic::HapticService;
using Services::UI::UIService;

namespace {
}  // namespace

GamePlayState::GamePlayState(GameStateMachine* stateMachine, IDataService<Progress>* dataService, UIService* uiService,
                             IGameFactory* gameFactory, HapticService* hapticService, AudioService* audioService)
    : stateMachine(stateMachine),
      dataService(dataService),
      uiService(uiService),
      gameFactory(gameFactory),
      hapticService(hapticService),
      audioService(audioService) {}

void GamePlayState::Enter() {
    // The devices get ready before play, so that the first sound and vibration do not allocate.
    if (hapticService) hapticService->Prepare();
    if (audioService) audioService->Prepare();
    uiService->ShowGameScreen();
    gameFactory->Player()->StartGame();
    gameFactory->Level()->StartGame();
}

void GamePlayState::Exit() {
    // The copies may already be marked for destruction (a restart): they still exist this frame.
    if (auto* p = gameFactory->Player()) p->StopGame();
    if (auto* l = gameFactory->Level()) l->StopGame();
}

}  // namespace Infrastructure::States

/*
 * Ends a failed level: entering stops the player and then shows the fail screen. The machine stays
 * here until one of the game's events enters another state.
 */
#include "flow/states/game_fail_state.h"

#include "flow/game_factory.h"
#include "flow/states/game_state_machine.h"
#include "game/player/player.h"
#include "ui/ui_service.h"

namespace Infrastructure::States {

using Services::UI::UIService;

namespace {
}  // namespace

GameFailState::GameFailState(GameStateMachine* stateMachine, UIService* uiService, IGameFactory* gameFactory)
    : stateMachine(stateMachine), uiService(uiService), gameFactory(gameFactory) {}

void GameFailState::Enter() {
    gameFactory->Player()->StopGame();
    uiService->ShowFailLevelScreen();
}

void GameFailState::Exit() {}

}  // namespace Infrastructure::States

/*
 * Books a won level: entering stops the player, raises the stored level number and money, saves,
 * and shows the completion screen with the sum actually gained. LoadState takes its level number
 * from the same progress data.
 */
#include "flow/states/game_win_state.h"

#include <algorithm>

#include "flow/game_factory.h"
#include "flow/states/game_state_machine.h"
#include "game/player/player.h"
#include "services/data/data_service.h"
#include "services/data/progress.h"
#include "ui/ui_service.h"

namespace Infrastructure::States {

using Services::DataService::IDataService;
using Services::UI::UIService;

namespace {
constexpr int kWinReward = 30;
}  // namespace

GameWinState::GameWinState(GameStateMachine* stateMachine, IDataService<Progress>* dataService, UIService* uiService,
                           IGameFactory* gameFactory)
    : stateMachine(stateMachine), dataService(dataService), uiService(uiService), gameFactory(gameFactory) {}

void GameWinState::Enter() {
    gameFactory->Player()->StopGame();
    Progress& progress = dataService->Data();
    // The last level number stays the last one, and money stops at the largest storable sum.
    progress.level(std::min(progress.level(), Progress::kMaxLevel - 1) + 1);
    // Kept to work out the real gain. With a reward of 30, a sum of 100 becomes 130 and the screen
    // gets 30; with room for only 10 below the limit, it gets 10.
    const int moneyBefore = progress.money();
    progress.money(Progress::AddMoney(moneyBefore, kWinReward));
    dataService->Save();
    uiService->ShowCompleteLevelScreen(progress.money() - moneyBefore);
}

void GameWinState::Exit() {}

}  // namespace Infrastructure::States

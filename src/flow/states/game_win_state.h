#pragma once

#include "flow/service_types.h"
#include "flow/states/state_interfaces.h"

namespace Infrastructure::States {

/// Stops the player, advances the level number and money, saves, shows the completion screen.
class GameWinState : public Interfaces::IState {
public:
    GameWinState(GameStateMachine* stateMachine, Services::DataService::IDataService<Infrastructure::Progress>* dataService, Services::UI::UIService* uiService, IGameFactory* gameFactory);
    void Enter() override;
    void Exit() override;

private:
    GameStateMachine* const stateMachine;
    Services::DataService::IDataService<Infrastructure::Progress>* const dataService;
    Services::UI::UIService* const uiService;
    IGameFactory* const gameFactory;
};

}  // namespace Infrastructure::States

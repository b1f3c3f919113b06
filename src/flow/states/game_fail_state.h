/*
 * The lost-level end of the flow: its Enter changes no progress and saves nothing, and it enters
 * no other state itself, so the machine stays here until something else moves it on.
 */
#pragma once

#include "flow/service_types.h"
#include "flow/states/state_interfaces.h"

namespace Infrastructure::States {

/// Stops the player and shows the failure screen.
class GameFailState : public Interfaces::IState {
public:
    GameFailState(GameStateMachine* stateMachine, Services::UI::UIService* uiService, IGameFactory* gameFactory);
    void Enter() override;
    void Exit() override;

private:
    GameStateMachine* const stateMachine;
    Services::UI::UIService* const uiService;
    IGameFactory* const gameFactory;
};

}  // namespace Infrastructure::States

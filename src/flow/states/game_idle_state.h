/*
 * Wires a freshly loaded level and player together before play begins. The services it holds are
 * plain pointers that it does not own, and most of them are passed straight on to the level's
 * Init. LoadState must have created both copies first. It enters no further state itself, so the
 * flow waits here.
 */
#pragma once

#include "flow/service_types.h"
#include "flow/states/state_interfaces.h"

namespace Infrastructure::States {

/// Initialises the player and the level, places the camera and shows the main screen.
class GameIdleState : public Interfaces::IState {
public:
    GameIdleState(GameStateMachine* stateMachine, Services::UI::UIService* uiService, IGameFactory* gameFactory, Services::Haptic::HapticService* hapticService, Services::Audio::AudioService* audioService, Services::DynamicObjects::IDynamicObjects* dynamicObjects, Services::Timer::ITimerService* timerService);
    void Enter() override;
    void Exit() override;

private:
    GameStateMachine* const stateMachine;
    Services::UI::UIService* const uiService;
    IGameFactory* const gameFactory;
    Services::Haptic::HapticService* const hapticService;
    Services::Audio::AudioService* const audioService;
    Services::DynamicObjects::IDynamicObjects* const dynamicObjects;
    Services::Timer::ITimerService* const timerService;
};

}  // namespace Infrastructure::States

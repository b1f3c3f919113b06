/*
 * Frames the part of the flow in which a level runs. Enter and Exit form a pair: the player and
 * level that Enter starts are stopped by Exit whichever state comes next, since the machine exits
 * the old state on each change. The haptic and audio services may be null; the UI service and the
 * factory may not.
 */
#pragma once

#include "flow/service_types.h"
#include "flow/states/state_interfaces.h"

namespace Infrastructure::States {

/// Shows the in-game screen and starts the player and the level; leaving stops them.
class GamePlayState : public Interfaces::IState {
public:
    GamePlayState(GameStateMachine* stateMachine, Services::DataService::IDataService<Infrastructure::Progress>* dataService, Services::UI::UIService* uiService, IGameFactory* gameFactory, Services::Haptic::HapticService* hapticService, Services::Audio::AudioService* audioService);
    void Enter() override;
    void Exit() override;

private:
    GameStateMachine* const stateMachine;
    Services::DataService::IDataService<Infrastructure::Progress>* const dataService;
    Services::UI::UIService* const uiService;
    IGameFactory* const gameFactory;
    Services::Haptic::HapticService* const hapticService;
    Services::Audio::AudioService* const audioService;
};

}  // namespace Infrastructure::States

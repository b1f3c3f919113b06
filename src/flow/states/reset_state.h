#pragma once

#include "flow/service_types.h"
#include "flow/states/state_interfaces.h"

namespace Infrastructure::States {

/// Disposes every run-time object and the level's unnamed timers, resets the data and UI
/// services, then enters LoadState.
class ResetState : public Interfaces::IState {
public:
    ResetState(GameStateMachine* stateMachine, Services::DynamicObjects::IDynamicObjects* dynamicObjects, Services::UI::UIService* uiService, Services::DataService::IDataService<Infrastructure::Progress>* dataService,
               Services::Timer::ITimerService* timerService);
    void Enter() override;
    void Exit() override;

private:
    GameStateMachine* const stateMachine;
    Services::DynamicObjects::IDynamicObjects* const dynamicObjects;
    Services::UI::UIService* const uiService;
    Services::DataService::IDataService<Infrastructure::Progress>* const dataService;
    Services::Timer::ITimerService* const timerService;
};

}  // namespace Infrastructure::States

/*
 * Clears away the previous run before a load: run-time objects first, then unnamed timers, then
 * the data and UI services. Boot, a restart and the move to the next level all pass through here,
 * so on the first pass there is no level yet.
 */
#include "flow/states/reset_state.h"

#include "flow/states/game_state_machine.h"
#include "flow/states/load_state.h"
#include "services/data/data_service.h"
#include "services/data/progress.h"
#include "services/dynamic_objects/dynamic_objects.h"
#include "services/timer/timer_service.h"
#include "ui/ui_service.h"

namespace Infrastructure::States {

using Services::DataService::IDataService;
using Services::DynamicObjects::IDynamicObjects;
using Services::Timer::ITimerService;
using Services::UI::UIService;

namespace {
}  // namespace

ResetState::ResetState(GameStateMachine* stateMachine, IDynamicObjects* dynamicObjects, UIService* uiService,
                       IDataService<Progress>* dataService, ITimerService* timerService)
    : stateMachine(stateMachine),
      dynamicObjects(dynamicObjects),
      uiService(uiService),
      dataService(dataService),
      timerService(timerService) {}

void ResetState::Enter() {
    dynamicObjects->DisposeAll();
    // Timers made by the level's entities go with the level; named ones ("PropsFeedback") stay.
    timerService->RemoveUnnamed();
    dataService->Reset();
    uiService->Reset();
    // Has to be last: LoadState creates the new level inside this call, so a clean-up step placed
    // after it would hit the new objects.
    stateMachine->Enter<LoadState>();
}

void ResetState::Exit() {}

}  // namespace Infrastructure::States

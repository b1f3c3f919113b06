#pragma once

#include "flow/service_types.h"
#include "flow/states/state_interfaces.h"

namespace Infrastructure::States {

/// Creates the level copy of the stored level number and a player copy, then enters GameIdleState.
class LoadState : public Interfaces::IState {
public:
    LoadState(GameStateMachine* stateMachine, Services::DynamicObjects::IDynamicObjects* dynamicObjects, IGameFactory* gameFactory, Services::DataService::IDataService<Infrastructure::Progress>* dataService);
    void Enter() override;
    void Exit() override;

private:
    GameStateMachine* const stateMachine;
    Services::DynamicObjects::IDynamicObjects* const dynamicObjects;
    IGameFactory* const gameFactory;
    Services::DataService::IDataService<Infrastructure::Progress>* const dataService;
};

}  // namespace Infrastructure::States

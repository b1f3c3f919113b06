#pragma once

#include "flow/service_types.h"
#include "flow/states/state_interfaces.h"

namespace Infrastructure::States {

/// Sets the frame-rate target, then enters ResetState. The constructor registers the seven services.
class BootState : public Interfaces::IState {
public:
    BootState(GameStateMachine* stateMachine, AllServices& services, Managers::PrefabManager* prefabManager, Managers::UIManager* uiManager, Managers::AudioManager* audioManager);
    void Enter() override;
    void Exit() override;

private:
    GameStateMachine* const stateMachine;
    AllServices& services;
    Managers::PrefabManager* const prefabManager;
    Managers::UIManager* const uiManager;
    Managers::AudioManager* const audioManager;
    void RegisterServices();
};

}  // namespace Infrastructure::States

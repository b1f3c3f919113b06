/*
 * Loads the level for the stored number and then the player, hands both to the dynamic objects
 * service so that ResetState can dispose them, and moves on to GameIdleState. If no level comes
 * back, the machine stays in LoadState and no player is loaded.
 */
#include "flow/states/load_state.h"

#include "engine/scene/scene_object.h"
#include "flow/game_factory.h"
#include "flow/states/game_idle_state.h"
#include "flow/states/game_state_machine.h"
#include "services/data/data_service.h"
#include "services/data/progress.h"
#include "services/dynamic_objects/dynamic_objects.h"

namespace Infrastructure::States {

using Services::DataService::IDataService;
using Services::DynamicObjects::IDynamicObjects;

namespace {
}  // namespace

LoadState::LoadState(GameStateMachine* stateMachine, IDynamicObjects* dynamicObjects, IGameFactory* gameFactory,
                     IDataService<Progress>* dataService)
    : stateMachine(stateMachine), dynamicObjects(dynamicObjects), gameFactory(gameFactory), dataService(dataService) {}

void LoadState::Enter() {
    engine::SceneObject* level = gameFactory->LoadLevel(dataService->Data().level());
    // A level template that would not load has been reported and the game is quitting.
    if (!level) return;
    dynamicObjects->AddObject("level", level);
    // The player must exist before the next line, since GameIdleState initializes it straight
    // away.
    dynamicObjects->AddObject("player", gameFactory->LoadPlayer());
    stateMachine->Enter<GameIdleState>();
}

void LoadState::Exit() {}

}  // namespace Infrastructure::States

/*
 * Each lookup starts from the scene: FindGame searches for the GameBoot object, and the level,
 * progress and state lookups go on through the game it returns, to its services or its state
 * machine. Nothing is cached here, so each call searches the scene again. A missing link gives
 * null or false, which callers must test for. LevelTemplateName instead searches the
 * PrefabManager's lists.
 */
#include "app/game_access.h"

#include "engine/scene/template.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "flow/game.h"
#include "flow/game_factory.h"
#include "flow/managers/prefab_manager.h"
#include "flow/states/game_play_state.h"
#include "flow/states/game_state_machine.h"
#include "game/level.h"
#include "services/data/data_service.h"
#include "services/data/progress.h"

namespace app {

Infrastructure::Game* FindGame(engine::World& world) {
    auto* boot = world.GetScene().FindObjectOfType<Infrastructure::GameBoot>(true);
    return boot ? boot->GetGame() : nullptr;
}

Game::Level* CurrentLevel(engine::World& world) {
    Infrastructure::Game* game = FindGame(world);
    if (!game) return nullptr;
    auto* factory = game->Services().Single<Infrastructure::IGameFactory>();
    return factory ? factory->Level() : nullptr;
}

Infrastructure::Progress* CurrentProgress(engine::World& world) {
    Infrastructure::Game* game = FindGame(world);
    if (!game) return nullptr;
    auto* data = game->Services().Single<Services::DataService::IDataService<Infrastructure::Progress>>();
    return data ? &data->Data() : nullptr;
}

bool Playing(engine::World& world) {
    Infrastructure::Game* game = FindGame(world);
    // The tests run left to right, so the state machine is asked only once both pointers are known
    // to be set.
    return game && game->StateMachine && game->StateMachine->IsIn<Infrastructure::States::GamePlayState>() &&
           !world.GetTime().paused;
}

const void* CurrentState(engine::World& world) {
    Infrastructure::Game* game = FindGame(world);
    return game && game->StateMachine ? game->StateMachine->CurrentState() : nullptr;
}

std::string LevelTemplateName(engine::World& world, const Game::Level& level) {
    // A copy's root carries its template root's name, and the level names are distinct.
    const std::string& name = level.Object().Name();
    auto* prefabs = world.GetScene().FindObjectOfType<Infrastructure::Managers::PrefabManager>(true);
    if (prefabs) {
        // An unset reference is skipped before its tmpl is read. The root's name is compared, but
        // the reference's own name is returned, and the first match wins.
        auto matches = [&](const engine::TemplateRef& t) { return t && t.tmpl->root.name == name; };
        for (const auto& t : prefabs->StartLevels)
            if (matches(t)) return t.name;
        for (const auto& t : prefabs->Levels)
            if (matches(t)) return t.name;
        if (matches(prefabs->Demo)) return prefabs->Demo.name;
    }
    return name;
}

}  // namespace app

#include "flow/game.h"

#include "engine/scene/type_registry.h"
#include "flow/managers/prefab_manager.h"
#include "flow/states/boot_state.h"
#include "services/audio/audio_manager.h"
#include "ui/ui_manager.h"
#include "ui/ui_service.h"

namespace Infrastructure {

Game::Game(engine::World& world) : services(std::make_unique<AllServices>()) {
    StateMachine = std::make_unique<States::GameStateMachine>(*services, Managers::PrefabManager::instance(world),
                                                              Managers::UIManager::instance(world),
                                                              Managers::AudioManager::instance(world));
}

Game::~Game() = default;

void GameBoot::Describe(engine::TypeInfo<GameBoot>&) {}
ENGINE_REGISTER_COMPONENT(GameBoot)

void GameBoot::Awake() {
    // The managers carry a lower execution order, so they have registered by now.
    game = std::make_unique<Game>(GetWorld());
    game->StateMachine->Enter<States::BootState>();
    // The boot registered the services; a scene without a UI has no pause.
    if (auto* ui = game->Services().Single<Services::UI::UIService>()) {
        pause = std::make_unique<PauseControl>(GetWorld(), *game->StateMachine, *ui);
    }
}

void GameBoot::Update() {
    if (pause) pause->Update();
}

void GameBoot::OnDestroy() { pause.reset(); }

}  // namespace Infrastructure

/*
 * Owns the states in a table keyed by type and moves between them, either because a state asks for
 * it or because the level or a screen raises a game event. ChangeState exits the old state and
 * switches currentState, and the Enter templates in the header then call the new state's Enter.
 * Boot, reset and load each enter their successor from there, so one Enter<BootState>() runs
 * through to GameIdleState when the level loads.
 */
#include "flow/states/game_state_machine.h"

#include "engine/core/assert.h"
#include "engine/scene/world.h"
#include "flow/all_services.h"
#include "flow/states/boot_state.h"
#include "flow/states/game_fail_state.h"
#include "flow/states/game_idle_state.h"
#include "flow/states/game_play_state.h"
#include "flow/states/game_win_state.h"
#include "flow/states/load_state.h"
#include "flow/states/reset_state.h"
#include "flow/game_factory.h"
#include "flow/managers/prefab_manager.h"
#include "game/game_events.h"
#include "game/level.h"
#include "services/audio/audio_service.h"
#include "services/data/data_service.h"
#include "services/data/progress.h"
#include "services/dynamic_objects/dynamic_objects.h"
#include "services/haptic/haptic_service.h"
#include "services/timer/timer_service.h"
#include "ui/ui_service.h"

namespace Infrastructure::States {

using Services::Audio::AudioService;
using Services::DataService::IDataService;
using Services::DynamicObjects::IDynamicObjects;
using Services::Haptic::HapticService;
using Services::Timer::ITimerService;
using Services::UI::UIService;

GameStateMachine::GameStateMachine(AllServices& services, Managers::PrefabManager* prefabManager,
                                   Managers::UIManager* uiManager, Managers::AudioManager* audioManager) {
    // BootState first: its constructor registers the services the later states take.
    states[typeid(BootState)] = std::make_unique<BootState>(this, services, prefabManager, uiManager, audioManager);
    // The states keep the raw pointers they are given from here on, so the registered services
    // must outlive any use of the states.
    states[typeid(ResetState)] = std::make_unique<ResetState>(this, services.Single<IDynamicObjects>(),
                                                              services.Single<UIService>(),
                                                              services.Single<IDataService<Progress>>(),
                                                              services.Single<ITimerService>());
    states[typeid(LoadState)] = std::make_unique<LoadState>(this, services.Single<IDynamicObjects>(),
                                                            services.Single<IGameFactory>(),
                                                            services.Single<IDataService<Progress>>());
    states[typeid(GameIdleState)] = std::make_unique<GameIdleState>(
        this, services.Single<UIService>(), services.Single<IGameFactory>(), services.Single<HapticService>(),
        services.Single<AudioService>(), services.Single<IDynamicObjects>(), services.Single<ITimerService>());
    states[typeid(GamePlayState)] = std::make_unique<GamePlayState>(
        this, services.Single<IDataService<Progress>>(), services.Single<UIService>(), services.Single<IGameFactory>(),
        services.Single<HapticService>(), services.Single<AudioService>());
    states[typeid(GameWinState)] = std::make_unique<GameWinState>(this, services.Single<IDataService<Progress>>(),
                                                                  services.Single<UIService>(),
                                                                  services.Single<IGameFactory>());
    states[typeid(GameFailState)] =
        std::make_unique<GameFailState>(this, services.Single<UIService>(), services.Single<IGameFactory>());
    // Runs once the table is full, because the handlers enter states by type.
    ListenToTheGame(services, prefabManager->GetWorld());
}

GameStateMachine::~GameStateMachine() {
    // Each entry unsubscribes from an event that belongs to the world, so the world's GameEvents
    // must still exist when the machine is destroyed.
    for (auto& end : unsubscribe) end();
}

void GameStateMachine::ListenToTheGame(AllServices& services, engine::World& world) {
    auto& events = world.Get<::Game::GameEvents>();
    UIService* ui = services.Single<UIService>();
    IGameFactory* factory = services.Single<IGameFactory>();
    // Subscribes a handler and stores the matching undo step. The event is captured by reference
    // and the token by value, so the step stays usable after this function returns. Callers wrap
    // their lambdas in std::function because the argument types cannot be deduced from a bare
    // lambda.
    auto on = [this]<class... A>(engine::Event<A...>& event, std::function<void(A...)> fn) {
        const auto token = event.Subscribe(std::move(fn));
        unsubscribe.push_back([&event, token] { event.Unsubscribe(token); });
    };
    on(events.won, std::function<void()>([this] { Enter<GameWinState>(); }));
    on(events.failed, std::function<void()>([this] { Enter<GameFailState>(); }));
    // The one handler that changes no state: it passes the value on to the screen.
    on(events.progress, std::function<void(float)>([ui](float value) { ui->SetProgress(value); }));
    on(events.playAsked, std::function<void()>([this] { Enter<GamePlayState>(); }));
    // A restart is reported by the level first (its analytics), then the game starts over.
    on(events.restartAsked, std::function<void()>([this, factory] {
           // Must precede the Enter below, whose ResetState disposes the level.
           if (auto* level = factory->Level()) level->Restart();
           Enter<ResetState>();
       }));
    on(events.nextAsked, std::function<void()>([this] { Enter<ResetState>(); }));
}

// Entering the state that is already current gets no special treatment: it is exited, counted and
// entered again.
Interfaces::IExitableState* GameStateMachine::ChangeState(std::type_index type) {
    const auto next = states.find(type);
    ENGINE_ASSERT_MSG(next != states.end(), "state {} is not in the state table", engine::TypeNameOf(type));
    if (next == states.end()) return nullptr;
    if (currentState) {
        currentState->Exit();
        // typeid of the dereferenced pointer gives the object's real class, the same key ExitCount
        // looks up. After play has been left twice, ExitCount<GamePlayState>() returns 2; a first
        // exit starts from the zero that operator[] inserts.
        ++exitCounts[std::type_index(typeid(*currentState))];
    }
    // The new state is current before its Enter runs, so an Enter may enter the next state.
    currentState = next->second.get();
    return currentState;
}

}  // namespace Infrastructure::States

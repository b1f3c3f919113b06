#pragma once

#include <memory>

#include "engine/scene/component.h"
#include "flow/all_services.h"
#include "flow/pause_control.h"
#include "flow/states/game_state_machine.h"

namespace engine {
template <class T> class TypeInfo;
class World;
}  // namespace engine

namespace Infrastructure {

/// The game flow: the service registry and the state machine built on it.
class Game {
public:
    /// Builds the flow on the scene managers of `world`.
    explicit Game(engine::World& world);
    ~Game();
    AllServices& Services() { return *services; }

private:
    // Declared before the machine so that it outlives the states that hold its services.
    std::unique_ptr<AllServices> services;

public:
    std::unique_ptr<States::GameStateMachine> StateMachine;
};

/// Builds the game flow when the scene is created and walks it to the main screen; each frame
/// it lets the pause act on the frame's input.
class GameBoot : public engine::Behaviour {
public:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    Game* GetGame() const { return game.get(); }
    /// The pause of the level in play; null before the boot.
    PauseControl* Pause() const { return pause.get(); }

    static void Describe(engine::TypeInfo<GameBoot>& t);

private:
    std::unique_ptr<Game> game;
    std::unique_ptr<PauseControl> pause;  // after the game: it goes first
};

}  // namespace Infrastructure

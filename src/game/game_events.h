#pragma once
// What the level, the finish, the player and the screens report. They raise these events and
// never move the game on themselves: the game flow's states listen, change state and drive the
// screens. One set per world, reached with `GetWorld().Get<Game::GameEvents>()`.

#include "engine/core/event.h"
#include "engine/scene/world.h"

namespace Game {

class GameEvents : public engine::System {
public:
    explicit GameEvents(engine::World& world) : System(world) {}

    /// The level was won (the finish crossed, or the test key), a second after it happened.
    engine::Event<> won;
    /// The level was failed (the character was hit), a second after it happened.
    engine::Event<> failed;
    /// The character's progress from the start (0) to the finish (1), unclamped, every frame of play.
    engine::Event<float> progress;
    /// The player asked to start playing the level shown (the main screen's tap).
    engine::Event<> playAsked;
    /// The player asked to play the level again (the in-game restart button, the fail screen's retry).
    engine::Event<> restartAsked;
    /// The player asked for the next level (the completion screen's button).
    engine::Event<> nextAsked;
};

}  // namespace Game

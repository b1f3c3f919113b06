#pragma once
// Small lookups into the running game that the app's tools share (the automatic player, the level
// reports, recording): the game, its level and progress, the level's template name.

#include <string>

namespace engine {
class World;
}
namespace Infrastructure {
class Game;
class Progress;
}  // namespace Infrastructure
namespace Game {
class Level;
}

namespace app {

/// The booted game of `world`, or null before the boot.
Infrastructure::Game* FindGame(engine::World& world);
/// The level copy in play or waiting to be played, or null.
Game::Level* CurrentLevel(engine::World& world);
/// The progress record, or null before the boot.
Infrastructure::Progress* CurrentProgress(engine::World& world);
/// True while a level is being played and not paused: what the window keeps at the full frame rate (menus and
/// the completion screens do with less once nobody touches them).
bool Playing(engine::World& world);
/// The game flow's current state, to notice a change of screen; null before the boot.
const void* CurrentState(engine::World& world);
/// The name of the template the level copy was made from ("levels/start-1"), or its object's
/// name when no listed template matches.
std::string LevelTemplateName(engine::World& world, const Game::Level& level);

}  // namespace app

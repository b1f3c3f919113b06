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
/// The name of the template the level copy was made from ("levels/start-1"), or its object's
/// name when no listed template matches.
std::string LevelTemplateName(engine::World& world, const Game::Level& level);

}  // namespace app

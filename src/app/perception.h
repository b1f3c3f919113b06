#pragma once
// What the automatic player and the level reports read of the world, kept in one place so that a
// new kind of thing in the levels is taught to every tool at once.

namespace Game {
class Level;
}

namespace app {

/// Enemies of `level` knocked out so far.
int KnockedOutEnemies(Game::Level& level);

}  // namespace app

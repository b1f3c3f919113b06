#pragma once
// Turns the level on the screen into a `ScreenView`: the enemies, bullets, barrels, crates and
// walls that are drawn, and the glove, each at the screen point of the middle of its drawn
// meshes as the main camera projects it, kept only when that point is inside the screen.

#include "app/screen_view.h"

namespace engine {
class World;
}
namespace Game {
class Level;
}

namespace app {

/// Fills `view` from the level in play. False when nothing can be seen (no main camera, no
/// character).
bool LookAtScreen(engine::World& world, Game::Level& level, ScreenView& view);

}  // namespace app

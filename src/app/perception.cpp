#include "app/perception.h"

#include "game/level.h"

namespace app {

int KnockedOutEnemies(Game::Level&) {
    // Levels have no enemies yet.
    return 0;
}

}  // namespace app

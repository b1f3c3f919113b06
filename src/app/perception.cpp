#include "app/perception.h"

#include "game/enemies/enemy_behaviour.h"
#include "game/level.h"

namespace app {

int KnockedOutEnemies(Game::Level& level) {
    int n = 0;
    for (const Game::Enemies::EnemyBehaviour* e : level.GetEnemies()) n += e->IsAlive() ? 0 : 1;
    return n;
}

}  // namespace app

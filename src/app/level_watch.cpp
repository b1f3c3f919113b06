/*
 * Keeps one record for the level in play: AfterFrame opens it when a new copy starts playing and
 * closes it once, at the first frame that shows a win or a fail. It is meant to run after each
 * frame, since starts and outcomes are found by comparing states.
 */
#include "app/level_watch.h"

#include <fmt/format.h>

#include "app/game_access.h"
#include "app/perception.h"
#include "engine/scene/world.h"
#include "game/level.h"
#include "services/data/progress.h"

namespace app {

std::string ResultLine(const LevelResult& r) {
    return fmt::format("level {}: {} in {:.1f} s ({}, {} knocked out, {} barrel{} exploded)", r.number,
                       r.won ? "win" : "fail", r.seconds, r.level, r.knockedOut, r.exploded, r.exploded == 1 ? "" : "s");
}

double LevelWatch::SecondsInPlay(engine::World& world) const {
    return InPlay() ? world.GetTime().unscaledTime - startedAt_ : 0;
}

void LevelWatch::AfterFrame(engine::World& world) {
    Game::Level* level = CurrentLevel(world);
    if (!level) return;
    const double now = world.GetTime().unscaledTime;
    // A copy that is loaded but not yet playing doesn't match, so waiting for the start tap isn't
    // timed.
    if (level_.Get() != level && level->IsPlay()) {
        // A new copy went into play (a first start, a next level or a restart).
        level_ = level;
        reported_ = false;
        startedAt_ = now;
        current_ = LevelResult();
        Infrastructure::Progress* progress = CurrentProgress(world);
        current_.number = progress ? progress->level() : 0;
        current_.level = LevelTemplateName(world, *level);
        barrelsAtStart_ = UnexplodedBarrels(*level);
    }
    if (level_.Get() != level || reported_) return;
    const Game::Level::GameState state = level->State();
    if (state != Game::Level::GameState::Win && state != Game::Level::GameState::Fail) return;
    reported_ = true;
    current_.won = state == Game::Level::GameState::Win;
    current_.seconds = now - startedAt_;
    current_.knockedOut = KnockedOutEnemies(*level);
    // Counted as a difference: 4 unexploded barrels at the start and 3 now give 1 exploded.
    current_.exploded = barrelsAtStart_ - UnexplodedBarrels(*level);
    results_.push_back(current_);
    if (out_) {
        std::fprintf(out_, "%s\n", ResultLine(current_).c_str());
        std::fflush(out_);
    }
}

}  // namespace app

#pragma once
// Watches the game frame by frame and reports every finished level: its number, template,
// result, seconds from the start tap to the outcome, and the enemies knocked out by then.

#include <cstdio>
#include <string>
#include <vector>

#include "engine/scene/ref.h"

namespace engine {
class World;
}
namespace Game {
class Level;
}

namespace app {

struct LevelResult {
    int number = 0;        // the level number played (as stored when it started)
    std::string level;     // its template ("levels/start-1")
    bool won = false;
    double seconds = 0;    // game seconds from the start of play to the outcome
    int knockedOut = 0;    // enemies of the level knocked out at the outcome
    int exploded = 0;      // barrels of the level that exploded by the outcome
};

/// "level 3: win in 14.2 s (levels/start-3, 2 knocked out, 1 barrel exploded)"
std::string ResultLine(const LevelResult& r);

class LevelWatch {
public:
    /// Lines go to `out` as levels finish; null prints nothing.
    explicit LevelWatch(std::FILE* out = stdout) : out_(out) {}
    /// Looks at the game after a frame.
    void AfterFrame(engine::World& world);
    const std::vector<LevelResult>& Results() const { return results_; }
    /// Game seconds since the level in play started; 0 when none is in play.
    double SecondsInPlay(engine::World& world) const;
    bool InPlay() const { return static_cast<bool>(level_) && !reported_; }

private:
    std::FILE* out_;
    std::vector<LevelResult> results_;
    engine::Ref<Game::Level> level_;  // the copy being played
    bool reported_ = false;
    double startedAt_ = 0;
    int barrelsAtStart_ = 0;
    LevelResult current_;
};

}  // namespace app

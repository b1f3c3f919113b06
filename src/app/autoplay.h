#pragma once
// The automatic player: plays the game through the same input a person uses, the scripted
// pointer. It taps the screens' buttons and, in play, drags the fist through what is in the way.

#include <cstdio>

#include "app/level_watch.h"
#include "engine/core/random.h"

namespace engine {
class World;
}

namespace app {

class AutoPlayer {
public:
    /// Lines of finished levels go to `out` (null: none); `seed` makes its choices repeatable;
    /// `skill` from 0 (taps the buttons, never drags) to 1 (its best).
    explicit AutoPlayer(std::FILE* out = stdout, int seed = 1, double skill = 1)
        : watch_(out), random_(seed), skill_(skill) {}
    /// Looks at the game before a frame and schedules the input the next frames need.
    void BeforeFrame(engine::World& world);
    /// Levels finished (won or lost) so far, as seen before the frames.
    int LevelsFinished() const { return int(watch_.Results().size()); }
    const std::vector<LevelResult>& Results() const { return watch_.Results(); }

private:
    void TapButtons(engine::World& world);

    LevelWatch watch_;
    engine::Random random_;
    double skill_;
    double nextTapAt_ = 0;  // game seconds; taps wait for the screens' animations
};

}  // namespace app

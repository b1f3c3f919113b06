#pragma once
// The automatic player: plays the game through the same input a person uses, the scripted
// pointer. It taps the screens' buttons and, in play, drags the fist through what is in the way.

#include "engine/core/random.h"

namespace engine {
class World;
}

namespace app {

class AutoPlayer {
public:
    /// `seed` makes its choices repeatable; `skill` from 0 (taps the buttons, never drags) to 1
    /// (its best).
    AutoPlayer(int seed, double skill) : random_(seed), skill_(skill) {}
    /// Looks at the game before a frame and schedules the input the next frames need.
    void BeforeFrame(engine::World& world);

private:
    void TapButtons(engine::World& world);

    engine::Random random_;
    double skill_;
    double nextTapAt_ = 0;  // game seconds; taps wait for the screens' animations
};

}  // namespace app

#pragma once
// What a person sees of a level in play: where the things that matter are drawn on the screen,
// in pixels, and nothing else. The newcomer player reads only this, so that it can know no more
// of the game than the picture shows.

#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace app {

/// The kinds of drawn thing a person tells apart by their look.
enum class DrawnKind { Enemy, Bullet, Barrel, Crate, Wall };

struct DrawnThing {
    DrawnKind kind = DrawnKind::Enemy;
    uint64_t id = 0;            // the same thing keeps its id from frame to frame
    engine::Vector2 at{0, 0};   // screen pixels, origin at the bottom-left corner
};

struct ScreenView {
    engine::Vector2 size{540, 960};  // the screen in pixels
    bool gloveShown = false;         // the glove is drawn on the screen
    engine::Vector2 glove{0, 0};     // where, in screen pixels
    std::vector<DrawnThing> things;  // on the screen only
};

}  // namespace app

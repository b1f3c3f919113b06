#pragma once
// The newcomer: plays a level as a person new to the game does, from the picture alone. It reads
// nothing but a `ScreenView` (where things are drawn), and its hand has a person's limits:
//  - it reacts to a threat 0.25 s (plus a random 0 to 0.1 s) after it first appears on screen;
//  - its finger moves at most 2000 px/s, its aim is off by up to 25 px either way (both scaled
//    from a 540 x 960 screen with the window), and it acts at 60 Hz;
//  - it plays the direct way: it puts its finger where it wants the glove, on the nearest threat
//    ahead, and once the glove is near that threat on screen it swipes through it, about 150 px
//    across, then lets go.
// Its choices come from its own seeded generator, so a seed always plays the same.

#include <vector>

#include "app/screen_view.h"
#include "engine/core/random.h"

namespace app {

/// What the finger does at an input tick. Positions are screen pixels (origin bottom-left).
struct FingerAction {
    enum class Kind { None, Press, Move, Release };
    Kind kind = Kind::None;
    engine::Vector2 at{0, 0};
};

class NewcomerHand {
public:
    static constexpr double kInputHz = 60;
    static constexpr double kReactionSeconds = 0.25;
    static constexpr double kReactionSpread = 0.1;  // the random part of the reaction, seconds
    // On a 540 x 960 screen; other screens scale these by the smaller of their two ratios.
    static constexpr float kFingerSpeed = 2000;  // pixels per second
    static constexpr float kAimError = 25;       // pixels, each way, on each axis
    static constexpr float kSwipeLength = 150;   // pixels
    static constexpr float kNear = 60;           // glove to threat, pixels: close enough to swipe
    static constexpr float kBehind = 100;        // a threat this far below the glove is passed

    explicit NewcomerHand(int seed = 1) : random_(seed) {}

    /// Looks at the screen at game time `now` (seconds, every frame) and says what the finger
    /// does now: something only at its input ticks, 60 a second.
    FingerAction Update(const ScreenView& view, double now);
    /// Only looks: notes what is new on the screen at game time `now`, as `Update` does, for a
    /// screen it cannot play on yet (before the start tap, paused).
    void See(const ScreenView& view, double now);
    /// The finger comes up (whoever drives it lifts it); what was seen stays seen.
    void Lift();
    /// A new level: nothing seen yet, the finger up (whoever drives it lifts it) and back at rest.
    void Reset();

    bool FingerDown() const { return down_; }
    engine::Vector2 Finger() const { return finger_; }
    /// 1 on a 540 x 960 screen.
    static float Scale(const engine::Vector2& screen);

private:
    struct Seen {
        uint64_t id;
        double reactAt;  // game seconds
    };
    enum class Phase { Up, Tracking, Swiping };

    const DrawnThing* Choose(const ScreenView& view, double now) const;
    // Moves the finger towards `goal` by at most `step` pixels; true when it got there.
    bool Toward(const engine::Vector2& goal, float step);

    engine::Random random_;
    std::vector<Seen> seen_;
    double nextTick_ = -1;  // game seconds of the next input tick; negative: the next frame
    bool placed_ = false;   // the finger has a place on this screen
    engine::Vector2 finger_{0, 0};
    bool down_ = false;
    Phase phase_ = Phase::Up;
    uint64_t target_ = 0;  // id of the threat gone for; 0: none
    engine::Vector2 aim_{0, 0};  // this target's aim error
    engine::Vector2 swipeEnd_{0, 0};
};

}  // namespace app

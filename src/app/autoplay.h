#pragma once
// The automatic player: plays the game through the same input a person uses, the scripted
// pointer. It taps the screens' buttons and, in play, holds a finger down and drags the fist
// through what is in the way: it swings across enemies, barrels near them, walls and crates fast
// enough for a hard punch, and puts the fist in the path of bullets to send them back. That is
// the expert; the newcomer plays in its place from what the screen shows (app/newcomer.h).

#include <cstdio>

#include "app/level_watch.h"
#include "app/newcomer.h"
#include "app/perception.h"
#include "app/player_kind.h"
#include "app/screen_view.h"
#include "engine/core/random.h"

namespace engine {
class World;
}

namespace app {

class AutoPlayer {
public:
    /// Lines of finished levels go to `out` (null: none); `seed` makes its choices repeatable;
    /// `skill` from 0 (taps the buttons, never drags) to 1 (its best): below 1 the expert notices
    /// threats later, swings later and aims worse. The newcomer ignores `skill` unless it is 0.
    explicit AutoPlayer(std::FILE* out = stdout, int seed = 1, double skill = 1, PlayerKind kind = PlayerKind::Expert)
        : watch_(out), random_(seed), skill_(skill), kind_(kind), hand_(seed) {}
    /// Looks at the game before a frame and schedules the input the next frames need.
    void BeforeFrame(engine::World& world);
    /// Levels finished (won or lost) so far, as seen before the frames.
    int LevelsFinished() const { return int(watch_.Results().size()); }
    const std::vector<LevelResult>& Results() const { return watch_.Results(); }

private:
    enum class Grip { Up, Held, Lifted };  // Lifted: released to grip again on the next frame

    void TapButtons(engine::World& world);
    void Play(engine::World& world, Game::Level& level);
    void PlayAsNewcomer(engine::World& world, Game::Level& level);
    /// Chooses what the fist goes for this frame and where it goes (world x and z).
    engine::Vector2 Decide(double now);
    /// The screen point that drags the fist's target to world (x, z) on the drag height.
    bool ScreenPointFor(engine::World& world, float x, float z, engine::Vector2& out) const;

    LevelWatch watch_;
    Perception perception_;
    engine::Random random_;
    double skill_;
    PlayerKind kind_;
    NewcomerHand hand_;
    ScreenView view_;
    engine::Ref<Game::Level> handLevel_;  // the level copy the newcomer's hand has seen
    double nextTapAt_ = 0;  // game seconds; taps wait for the screens' animations

    Grip grip_ = Grip::Up;
    float depth_ = 0;      // camera depth of the drag plane, set where the finger went down
    float lineAhead_ = 0;  // how far ahead of the character the drag plane meets the drag height
    bool anchored_ = false;  // the finger went down with the fist on the working line
    // The swing in progress.
    const engine::SceneObject* striking_ = nullptr;
    int side_ = 1;            // +1: the fist swings from the right of its target to the left
    double strikeUntil_ = 0;  // game seconds
    float strikeLate_ = 0;    // seconds this swing starts late (skill)
    float aimError_ = 0;      // world units this block misses by (skill)
    const engine::SceneObject* chosen_ = nullptr;
};

}  // namespace app

// A level nobody touches: the fist only rides along beside the character, so it never reads as a
// punch, and the level plays out the same whatever was played before it and whatever the frame
// times, from steady 20 to 144 fps to the uneven frames of a window that cannot keep up.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/prefs/preferences.h"
#include "flow/flow_fixture.h"
#include "game/arm/punch_arm.h"
#include "game/enemies/enemy_behaviour.h"
#include "temp_dir.h"

namespace {

// Frame times like a window's that cannot keep up: mostly 25 to 40 ms with a median near 32 ms,
// some as short as 14 ms and a few stalls of up to 100 ms, in an order fixed by `seed`.
class UnevenFrames {
public:
    explicit UnevenFrames(uint32_t seed) : state_(seed * 2654435761u + 1) {}
    float operator()() {
        const float u = Next();
        if (u < 0.08f) return 0.014f + 0.011f * Next();  // short frames
        if (u < 0.93f) return 0.025f + 0.015f * Next();  // the usual ones
        return 0.040f + 0.060f * Next();                 // stalls
    }

private:
    float Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24);
    }
    uint32_t state_;
};

struct FrameSource {
    std::string name;
    std::function<float()> next;
};

std::vector<FrameSource> FrameSources() {
    std::vector<FrameSource> sources;
    for (int fps : {20, 60, 144}) sources.push_back({std::to_string(fps) + " fps", [fps] { return 1.0f / fps; }});
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        auto frames = std::make_shared<UnevenFrames>(seed);
        sources.push_back({"uneven frames, seed " + std::to_string(seed), [frames] { return (*frames)(); }});
    }
    return sources;
}

// The game booted on `level`, played with frames from `frames`.
class Session {
public:
    Session(int level, std::function<float()> frames) : frames_(std::move(frames)) {
        {
            engine::PreferenceStore store(engine::Preferences::FileIn(dir_.Path()));
            store.SetInt("level", level);
            EXPECT_TRUE(store.Save());
        }
        f_ = std::make_unique<FlowFixture>(dir_.Path());
    }
    FlowFixture& F() { return *f_; }

    void Frame() { f_->World().Step(1, frames_()); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    void Seconds(double s) {
        const double end = f_->World().Time().unscaledTime + s;
        while (f_->World().Time().unscaledTime < end) Frame();
    }
    /// Taps the middle of a UI element as drawn, over this session's frames.
    void TapOn(const std::string& path) {
        engine::SceneObject* o = f_->Find(path);
        ASSERT_NE(o, nullptr) << path;
        auto* rt = o->GetComponent<engine::RectTransform>();
        ASSERT_NE(rt, nullptr) << path;
        f_->World().Script().Tap(engine::ApplyAffine(rt->LocalToScreen(), rt->LocalRect().Center()));
        Frames(2);
    }

    struct Outcome {
        bool failed = false;
        double seconds = 0;  // from the start tap to the outcome
        int knockedOut = 0;
        float longestFrame = 0;
    };
    /// Taps to start and plays without a touch until the level is won or lost.
    Outcome PlayUntouched(PunchArm** arm = nullptr, float* strongest = nullptr) {
        Outcome o;
        Seconds(1.0);  // the main screen's show animation
        TapOn("Canvas/MainScreen/StartArea");
        const double start = f_->World().Time().time;
        using Game::Level;
        while (f_->Level()->State() == Level::GameState::Play && f_->World().Time().time - start < 40) {
            const float dt = frames_();
            o.longestFrame = std::max(o.longestFrame, dt);
            f_->World().Step(1, dt);
            if (strongest && arm && *arm) *strongest = std::max(*strongest, engine::Magnitude((*arm)->Velocity()));
        }
        o.failed = f_->Level()->State() == Level::GameState::Fail;
        o.seconds = f_->World().Time().time - start;
        for (auto* e : f_->Level()->GetEnemies()) o.knockedOut += e && !e->IsEnemyAlive();
        return o;
    }

private:
    TempDir dir_;
    std::function<float()> frames_;
    std::unique_ptr<FlowFixture> f_;
};

}  // namespace

TEST(UntouchedLevel, TheFistCarriedAlongReadsStillAtEveryFrameRate) {
    // Level 1, nobody touching: the character runs at its full speed until the first enemy.
    for (const FrameSource& source : FrameSources()) {
        SCOPED_TRACE(source.name);
        Session s(1, source.next);
        PunchArm* arm = s.F().Player()->GetTransform().Find("Fist/Reach")->Object().GetComponent<PunchArm>();
        ASSERT_NE(arm, nullptr);
        float strongest = 0;
        s.PlayUntouched(&arm, &strongest);
        // Far under every punch grade of the enemies, props and bullets.
        EXPECT_LT(strongest, 0.005f);
    }
}

TEST(UntouchedLevel, PlaysTheSameWhateverCameBeforeAndWhateverTheFrameTimes) {
    // Level 3: a gunner fires at the character from ahead, a standing enemy waits in its lane.
    Session::Outcome fresh;
    {
        Session s(3, [] { return 1.0f / 120; });
        fresh = s.PlayUntouched();
    }
    ASSERT_TRUE(fresh.failed);
    EXPECT_EQ(fresh.knockedOut, 0);
    for (const FrameSource& source : FrameSources()) {
        for (bool playedBefore : {false, true}) {
            SCOPED_TRACE(source.name + (playedBefore ? ", after a try with drags" : ", from a fresh start"));
            Session s(3, source.next);
            if (playedBefore) {
                // A first try: start, two swipes across the lower screen, then restart the level.
                s.Seconds(1.0);
                s.TapOn("Canvas/MainScreen/StartArea");
                s.F().World().Script().Drag({100, 300}, {440, 420}, 6).Wait(10).Drag({440, 300}, {120, 500}, 5);
                s.Seconds(1.5);
                s.TapOn("Canvas/GameScreen/RestartBtn");
                s.Frames(2);
            }
            const Session::Outcome o = s.PlayUntouched();
            EXPECT_EQ(o.failed, fresh.failed);
            EXPECT_EQ(o.knockedOut, 0);
            // The same moment, to within the frame in which it is seen.
            EXPECT_NEAR(o.seconds, fresh.seconds, o.longestFrame + 1.0 / 120) << "fresh start at 120 fps: " << fresh.seconds;
        }
    }
}

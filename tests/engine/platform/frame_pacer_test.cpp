// The windowed loop's clock: frame lengths, pacing, the idle rate, and standing still while the
// window is away.

#include <gtest/gtest.h>

#include "engine/platform/frame_pacer.h"

using engine::FramePacer;

TEST(FramePacer, FramesLastTheRealTimeBetweenThemAndAreCappedAfterAStall) {
    FramePacer p(10.0);
    EXPECT_FLOAT_EQ(*p.BeginFrame(10.008, true), 0.008f);
    EXPECT_DOUBLE_EQ(p.FrameDeadline(120), 10.008 + 1.0 / 120);
    EXPECT_DOUBLE_EQ(p.FrameDeadline(-1), 10.008 + 1.0 / 60);  // no target: 60 per second
    EXPECT_FLOAT_EQ(*p.BeginFrame(13.0, true), float(FramePacer::kMaxFrame));
}

TEST(FramePacer, DeadlinesKeepToOneBeatWhenFramesBeginALittleLateAndStartAnewAfterALongFrame) {
    const double p = 1.0 / 120;
    FramePacer pacer(0.0);
    double due = pacer.FrameDeadline(120);
    EXPECT_DOUBLE_EQ(due, p);
    // Each sleep wakes 0.1 ms late: the deadlines stay on the 120 Hz grid.
    for (int i = 1; i <= 50; ++i) {
        pacer.BeginFrame(due + 0.0001, true);
        due = pacer.FrameDeadline(120);
        EXPECT_NEAR(due, (i + 1) * p, 1e-9) << i;
    }
    // A frame that took 20 ms: the next one is a whole frame after it began, not at once.
    const double late = due + 0.020;
    pacer.BeginFrame(late, true);
    EXPECT_DOUBLE_EQ(pacer.FrameDeadline(120), late + p);
}

TEST(FramePacer, WhileTheWindowIsAwayNoFrameRunsAndTheTimeNeverReachesTheGame) {
    FramePacer p(0.0);
    ASSERT_TRUE(p.BeginFrame(0.01, true));
    EXPECT_FALSE(p.BeginFrame(0.02, false));
    EXPECT_FALSE(p.BeginFrame(5.00, false));
    EXPECT_FLOAT_EQ(*p.BeginFrame(30.0, true), 0.0f);  // back: no jump
    EXPECT_FLOAT_EQ(*p.BeginFrame(30.016, true), 0.016f);
}

TEST(FramePacer, AStillScreenNobodyTouchesDropsToTheIdleRateAndATouchBringsTheFullRateBack) {
    FramePacer p(0.0);
    double now = 0;
    auto frameAt = [&](double t) {
        now = t;
        p.BeginFrame(now, true);
    };
    frameAt(1.0);
    EXPECT_FALSE(p.Idle(true)) << "a new start is woken";
    EXPECT_DOUBLE_EQ(p.FrameDeadline(120, true), 1.0 + 1.0 / 120);
    frameAt(FramePacer::kWakeSeconds + 0.01);
    ASSERT_TRUE(p.Idle(true));
    EXPECT_DOUBLE_EQ(p.FrameDeadline(120, true), now + 1.0 / FramePacer::kIdleFrameRate);
    EXPECT_FALSE(p.Idle(false)) << "play always runs at the game's rate";
    EXPECT_DOUBLE_EQ(p.FrameDeadline(120, false), now + 1.0 / 120);
    p.Wake(now);
    EXPECT_FALSE(p.Idle(true));
    frameAt(now + FramePacer::kWakeSeconds - 0.1);
    EXPECT_FALSE(p.Idle(true));
    frameAt(now + 0.2);
    EXPECT_TRUE(p.Idle(true));
}

TEST(FramePacer, AWaitingSwapEndsTheFrameOnTheDisplaysBeatUnlessItTurnsOutNotToWait) {
    FramePacer p(0.0, 60);
    ASSERT_TRUE(p.BeginFrame(1.0 / 60, true));
    // The display at 60 Hz is slower than the game's 120: the swap's wait alone paces frames.
    EXPECT_LE(p.FrameDeadline(120), 1.0 / 60);
    EXPECT_TRUE(p.SwapWaits());
    // Frames every 17 ms: the swap does wait.
    double t = 1.0 / 60;
    for (int i = 0; i < 100; ++i) p.BeginFrame(t += 1.0 / 60, true);
    EXPECT_TRUE(p.SwapWaits());
    // Frames every 2 ms: it does not, and the sleep paces alone from then on.
    for (int i = 0; i < 29; ++i) p.BeginFrame(t += 0.002, true);
    EXPECT_TRUE(p.SwapWaits()) << "a few quick frames are not enough to tell";
    p.BeginFrame(t += 0.002, true);
    EXPECT_FALSE(p.SwapWaits());
    EXPECT_DOUBLE_EQ(p.FrameDeadline(120), t + 1.0 / 120);

    FramePacer fast(0.0, 240);  // a display faster than the game: a frame every other refresh
    fast.BeginFrame(0.004, true);
    EXPECT_DOUBLE_EQ(fast.FrameDeadline(120), 0.004 + 1.0 / 120 - 1.0 / 240);
}

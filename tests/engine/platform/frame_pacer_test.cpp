// The windowed loop's clock: frame lengths, pacing, and standing still out of focus.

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

TEST(FramePacer, OutOfFocusNoFrameRunsAndThePauseNeverReachesTheGame) {
    FramePacer p(0.0);
    ASSERT_TRUE(p.BeginFrame(0.01, true));
    EXPECT_FALSE(p.BeginFrame(0.02, false));
    EXPECT_FALSE(p.BeginFrame(5.00, false));
    EXPECT_FLOAT_EQ(*p.BeginFrame(30.0, true), 0.0f);  // back: no jump
    EXPECT_FLOAT_EQ(*p.BeginFrame(30.016, true), 0.016f);
}

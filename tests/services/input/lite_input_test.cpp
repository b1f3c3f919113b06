// The drag reader: drags in screen heights, nothing on the check that sees a press or a release,
// and a check that moves the reader on (what makes a shared reader give the drag to one handler).

#include <gtest/gtest.h>

#include "engine/core/math.h"
#include "services/input/lite_input.h"
#include "test_world.h"

using engine::Vector2;
using engine::Vector3;

namespace {
void ExpectVec(Vector2 got, Vector2 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-6f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-6f) << what;
}
}  // namespace

TEST(LiteInput, ReadsDragsInScreenHeightsAndNothingOnPressOrRelease) {
    TestWorld w;
    w.SetScreen(800, 1000);  // not square: both components must still be in screen heights
    Services::Input::LiteInput input(w.Input());
    bool touch = true;
    Vector3 position(9, 9, 9);

    w.Step();
    ExpectVec(input.Check(touch, position), {0, 0}, "nothing held");
    EXPECT_FALSE(touch);

    w.Script().Press({100, 100});
    w.Step();
    ExpectVec(input.Check(touch, position), {0, 0}, "the check that sees the press");
    EXPECT_TRUE(touch);
    EXPECT_EQ(position, Vector3(100, 100, 0));
    EXPECT_TRUE(input.IsTouch());
    EXPECT_EQ(input.LastPoint(), Vector2(100, 100));

    w.Script().MoveTo({300, 150});
    w.Step();
    ExpectVec(input.Check(touch, position), {0.2f, 0.05f}, "200 px right and 50 px up on a 1000 px high screen");
    ExpectVec(input.Check(), {0, 0}, "a second check in the same frame: the first took the drag");

    w.Step();
    ExpectVec(input.Check(), {0, 0}, "held still");

    w.Script().MoveTo({200, 50});
    w.Step();
    ExpectVec(input.Check(), {-0.1f, -0.1f}, "back left and down");

    w.Script().Release();
    w.Step();
    ExpectVec(input.Check(touch, position), {0, 0}, "the check that sees the release");
    EXPECT_FALSE(touch);
    EXPECT_FALSE(input.IsTouch());

    // A new press far away anchors there: no jump from where the last drag ended.
    w.Script().Press({700, 900});
    w.Step();
    ExpectVec(input.Check(), {0, 0}, "second press");
    w.Script().MoveTo({700, 1000});
    w.Step();
    ExpectVec(input.Check(), {0, 0.1f}, "drag after the second press");

    // After a reset a held pointer reads as a fresh press.
    input.Reset();
    EXPECT_FALSE(input.IsTouch());
    EXPECT_EQ(input.LastPoint(), Vector2(0, 0));
    ExpectVec(input.Check(), {0, 0}, "first check after a reset");
    w.Script().MoveTo({800, 1000});
    w.Step();
    ExpectVec(input.Check(), {0.1f, 0}, "drag after a reset");
}

TEST(LiteInput, APressAndReleaseBetweenTwoChecksIsNeverSeen) {
    TestWorld w;
    w.SetScreen(1000, 1000);
    Services::Input::LiteInput input(w.Input());
    w.Script().Tap({500, 500});
    w.Step(2);
    EXPECT_EQ(input.Check(), Vector2(0, 0));
    EXPECT_FALSE(input.IsTouch());
    EXPECT_EQ(input.LastPoint(), Vector2(0, 0));
}

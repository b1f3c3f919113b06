// Tweens, sequences, delays, kills and transform shortcuts, stepped by fixed frames.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/scene/scene_object.h"
#include "engine/tween/tween.h"
#include "test_world.h"

using namespace engine;

namespace {

// Plays tweens and sequences in a TestWorld by stepping frames, then compares the animated values,
// the callback log and the handle state with what the elapsed time calls for. The fixture tests
// mostly animate local variables through getter and setter lambdas, so a frame count turns
// directly into an expected value: 5 frames of a linear 1 s tween are half way. Values on the way
// are compared with a tolerance, final ones mostly exactly. The last three tests build worlds of
// their own to control the seed, the step length or the lifetime.
constexpr float kFrame = 0.1f;  // seconds per test frame: times below are multiples of it

class TweenTest : public ::testing::Test {
protected:
    TestWorld tw;
    // Refers into the world above, so tw has to stay declared first: members are initialised in
    // declaration order.
    Tweens& tweens = tw.World().Get<Tweens>();

    void Frames(int n) { tw.Step(n, kFrame); }

    // A float tween of `value` to `end`, linear unless an ease is given.
    Tween FloatTo(float& value, float end, float duration, Ease ease = Ease::Linear) {
        return tweens.To<float>([&value] { return value; }, [&value](float v) { value = v; }, end, duration)
            .SetEase(ease);
    }
};

}  // namespace

TEST_F(TweenTest, FloatTweenFollowsItsEaseAndLandsExactlyOnItsEnd) {
    float linear = 2, byDefault = 0;
    std::vector<std::string> done;
    Tween a = FloatTo(linear, 4, 1).OnComplete([&] { done.push_back("a"); });
    Tween b = tweens.To<float>([&] { return byDefault; }, [&](float v) { byDefault = v; }, 1, 1);

    Frames(5);
    // Half way from 2 to 4; the default out-quad beside it is already at 1 - 0.5 * 0.5 = 0.75.
    EXPECT_NEAR(linear, 3, 1e-5f);
    EXPECT_NEAR(byDefault, 0.75f, 1e-5f);  // out-quad when no ease is set
    EXPECT_TRUE(a.IsPlaying());
    EXPECT_FALSE(a.IsComplete());

    Frames(5);
    EXPECT_EQ(linear, 4.0f);
    EXPECT_EQ(byDefault, 1.0f);
    EXPECT_TRUE(a.IsComplete());
    EXPECT_FALSE(a.IsPlaying());
    Frames(3);
    EXPECT_EQ(done, std::vector<std::string>{"a"});
    EXPECT_EQ(tweens.PlayingCount(), 0);
}

TEST_F(TweenTest, VectorColourAndRotationTweensInterpolatePerComponent) {
    Vector3 v{0, 0, 0};
    Color c{1, 0, 0, 0};
    Quaternion q = QuatIdentity();
    tweens.To<Vector3>([&] { return v; }, [&](Vector3 x) { v = x; }, {2, -4, 6}, 1).SetEase(Ease::Linear);
    tweens.To<Color>([&] { return c; }, [&](Color x) { c = x; }, {1, 1, 1, 1}, 1).SetEase(Ease::Linear);
    tweens.To<Quaternion>([&] { return q; }, [&](Quaternion x) { q = x; }, AngleAxis(90, Vec3::up), 1)
        .SetEase(Ease::Linear);
    Frames(5);
    EXPECT_NEAR(glm::distance(v, Vector3(1, -2, 3)), 0, 1e-5f);
    EXPECT_NEAR(glm::distance(c, Color(1, 0.5f, 0.5f, 0.5f)), 0, 1e-5f);
    EXPECT_NEAR(Angle(q, AngleAxis(45, Vec3::up)), 0, 0.1f);
    Frames(5);
    EXPECT_NEAR(Angle(q, AngleAxis(90, Vec3::up)), 0, 1e-3f);
}

TEST_F(TweenTest, IntTweenReadsItsStartWhenItStartsAndCountsInWholeSteps) {
    // The getter reads the counter when the tween starts (after its delay), not at creation.
    int count = 0;
    std::vector<int> seen;
    tweens.To<int>([&] { return count; }, [&](int v) { count = v; seen.push_back(v); }, 2, 0.4f)
        .SetEase(Ease::Linear)
        .SetDelay(0.3f);
    count = 10;  // changed after creation, before the start
    Frames(2);
    EXPECT_TRUE(seen.empty());
    Frames(6);
    // Starts at 10 and counts down to 2 in whole numbers, never passing either end.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), 10);
    EXPECT_EQ(seen.back(), 2);
    // The start frame at 0.3 s writes 10 itself, then a change of 8 over four frames makes steps
    // of 2. The eighth frame comes after the end and adds nothing.
    EXPECT_EQ(seen, (std::vector<int>{10, 8, 6, 4, 2}));
}

TEST_F(TweenTest, SequenceWithInsertedAndAppendedTweensReachesTheRightValuesAtChosenTimes) {
    float a = 0, b = 0, c = 0, d = 0;
    std::vector<std::string> log;
    Sequence s = tweens.CreateSequence();
    // Append places a part at the current end and Join at the start of the part added last. The
    // insert ends at 1.5, inside the 2 s already there, so the end stays at 2 until the interval
    // moves it to 2.5.
    s.Append(FloatTo(a, 1, 1))                  // [0, 1]
        .Append(FloatTo(b, 1, 1))               // [1, 2]
        .Insert(0.5f, FloatTo(c, 1, 1))         // [0.5, 1.5]
        .Join(FloatTo(d, 1, 0.5f))              // with c: [0.5, 1.0]
        .AppendInterval(0.5f)                   // to 2.5
        .AppendCallback([&] { log.push_back("cb"); })
        .OnComplete([&] { log.push_back("done"); });
    EXPECT_FLOAT_EQ(s.Duration(), 2.5f);

    const struct {
        int frames;  // frames from the previous row
        float a, b, c, d;
    } rows[] = {
        {3, 0.3f, 0, 0, 0},     // t = 0.3: c and d have not started
        {4, 0.7f, 0, 0.2f, 0.4f},  // t = 0.7
        {5, 1, 0.2f, 0.7f, 1},  // t = 1.2
        {5, 1, 0.7f, 1, 1},     // t = 1.7
    };
    for (const auto& r : rows) {
        Frames(r.frames);
        EXPECT_NEAR(a, r.a, 1e-4f);
        EXPECT_NEAR(b, r.b, 1e-4f);
        EXPECT_NEAR(c, r.c, 1e-4f);
        EXPECT_NEAR(d, r.d, 1e-4f);
    }
    Frames(5);  // t = 2.2: the interval
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(s.IsPlaying());
    // The callback sits at the very end of the sequence, so it and OnComplete fall in the same
    // frame; the log fixes their order.
    Frames(3);  // t = 2.5
    EXPECT_EQ(log, (std::vector<std::string>{"cb", "done"}));
    EXPECT_TRUE(s.IsComplete());
}

TEST_F(TweenTest, KillWithCompleteLeavesEveryTargetAtItsEndAndRunsCallbacksOnceInOrder) {
    float a = 0, b = 0, late = 0, inner = 0;
    std::vector<std::string> log;
    Sequence nested = tweens.CreateSequence();
    nested.Append(FloatTo(inner, 5, 1)).OnComplete([&] { log.push_back("nested"); });
    Sequence s = tweens.CreateSequence();
    s.Append(FloatTo(a, 1, 1).OnComplete([&] { log.push_back("a"); }))
        .InsertCallback(0.2f, [&] { log.push_back("at0.2"); })
        .AppendCallback([&] { log.push_back("at1"); })
        .Append(FloatTo(b, 2, 1))
        .Append(nested)
        // Starts last; reads its start (b's end value) at the jump, not 0 at creation.
        .Append(tweens.To<float>([&] { return b; }, [&](float v) { late = v; }, 10, 1).SetEase(Ease::Linear))
        .OnComplete([&] { log.push_back("done"); });
    Frames(5);
    ASSERT_EQ(log, std::vector<std::string>{"at0.2"});

    // Jumps from 0.5 s to the end in timeline order: a finishes before the callback at 1 s, then
    // come b, the nested sequence and the late tween. The callback at 0.2 s has already run and is
    // not run again.
    s.Kill(true);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 2.0f);
    EXPECT_EQ(inner, 5.0f);
    EXPECT_EQ(late, 10.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"at0.2", "a", "at1", "nested", "done"}));
    EXPECT_TRUE(s.IsComplete());

    // A second kill finds the sequence finished and must change nothing. The 40 frames cover its
    // full 4 s, so anything still scheduled would show up as a sixth log entry.
    s.Kill(true);
    Frames(40);
    EXPECT_EQ(log.size(), 5u);
}

TEST_F(TweenTest, KillWithoutCompleteFreezesValuesAndCancelsCallbacks) {
    float a = 0;
    bool called = false;
    Tween delayed = tweens.DelayedCall(1, [&] { called = true; });
    Sequence s = tweens.CreateSequence();
    s.Append(FloatTo(a, 1, 1)).AppendCallback([&] { called = true; });
    Frames(4);
    s.Kill();
    delayed.Kill();
    Frames(20);
    EXPECT_NEAR(a, 0.4f, 1e-5f);
    EXPECT_FALSE(called);
    EXPECT_FALSE(s.IsPlaying());
    // Killed and finished are separate states: after a plain kill a handle is neither playing nor
    // complete.
    EXPECT_FALSE(s.IsComplete());
    EXPECT_FALSE(delayed.IsComplete());
}

TEST_F(TweenTest, DelayedCallsAndDelaysCountScaledTime) {
    int calls = 0;
    float value = 0;
    tweens.DelayedCall(0.5f, [&] { ++calls; });
    FloatTo(value, 1, 1).SetDelay(0.5f);
    Frames(4);
    EXPECT_EQ(calls, 0);
    Frames(1);
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(value, 0, 1e-6f);  // just started

    tw.Time().timeScale = 0;  // paused: frames pass, game time does not
    Frames(10);
    EXPECT_NEAR(value, 0, 1e-6f);
    tw.Time().timeScale = 2;
    Frames(1);  // 0.2 s of game time
    EXPECT_NEAR(value, 0.2f, 1e-5f);
    // Two seconds of game time, more than the 0.8 s left. The call count staying at 1 shows that a
    // delayed call does not repeat.
    Frames(10);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(value, 1.0f);
}

TEST_F(TweenTest, SequenceCallbackMayKillOrCompleteItsOwnSequence) {
    float a = 0, b = 0;
    int done = 0;
    // The callback below captures the handle by reference, so it must exist before the chain that
    // uses it is built.
    Sequence s = tweens.CreateSequence();
    s.Append(FloatTo(a, 1, 1))
        .AppendCallback([&] { s.Kill(true); })  // completes the rest at once, from inside
        .Append(FloatTo(b, 1, 1))
        .OnComplete([&] { ++done; });
    Frames(10);
    // Time has only reached b's start at 1 s, so b can be at its end only through the kill made
    // inside the callback. OnComplete still runs once, not once for the kill and again for the
    // step.
    EXPECT_EQ(b, 1.0f);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(s.IsComplete());

    float c = 0;
    Sequence k = tweens.CreateSequence();
    k.AppendCallback([&] { k.Kill(); }).Append(FloatTo(c, 1, 1)).OnComplete([&] { ++done; });
    Frames(10);
    EXPECT_EQ(c, 0.0f);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, ACallbackMayKillEveryTween) {
    float a = 0, b = 0;
    bool laterCalled = false;
    // Completes everything from inside a step: tweens created after this call, the call due only
    // at 5 s, and the running call itself, which must not be left counted as playing.
    tweens.DelayedCall(0.1f, [&] { tweens.KillAll(true); });
    FloatTo(a, 1, 1);
    tweens.DelayedCall(5, [&] { laterCalled = true; });
    FloatTo(b, 1, 1);
    Frames(1);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 1.0f);
    EXPECT_TRUE(laterCalled);
    EXPECT_EQ(tweens.PlayingCount(), 0);
}

TEST_F(TweenTest, TweensStartedByCallbacksPlayFromTheNextFrame) {
    float a = 0;
    // The first frame only creates the tween, so a is still 0; the second advances it by a full
    // 0.1. Were it stepped in the frame of its creation, a would run a frame ahead.
    tweens.DelayedCall(0.1f, [&] { FloatTo(a, 1, 1); });
    Frames(1);
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(tweens.PlayingCount(), 1);
    Frames(1);
    EXPECT_NEAR(a, 0.1f, 1e-5f);
}

TEST_F(TweenTest, MisuseIsRefusedWithALogLine) {
    LogCapture log;
    float a = 0, b = 0;
    Tween started = FloatTo(a, 1, 1);
    Frames(1);
    Sequence s = tweens.CreateSequence();
    s.Append(started);  // already playing on its own
    EXPECT_TRUE(log.Contains("has started"));
    EXPECT_FLOAT_EQ(s.Duration(), 0);

    Tween child = FloatTo(b, 1, 1);
    Sequence t = tweens.CreateSequence();
    t.Append(child);
    child.Kill();  // its sequence controls it
    EXPECT_TRUE(child.IsPlaying());
    Sequence other = tweens.CreateSequence();
    other.Append(child);
    EXPECT_FLOAT_EQ(other.Duration(), 0);

    Tween empty;
    empty.Kill(true);
    EXPECT_FALSE(empty.IsPlaying());
    t.Append(Tween());
    EXPECT_TRUE(log.Contains("empty"));
    // t still plays its child to the end, so neither the ignored kill nor the refused appends
    // disturbed it.
    Frames(10);
    EXPECT_EQ(b, 1.0f);
}

TEST_F(TweenTest, TweenOfADestroyedObjectStopsWithoutTouchingIt) {
    SceneObject& doomed = tw.Create("Doomed");
    SceneObject& kept = tw.Create("Kept");
    int writes = 0;
    bool completed = false, sequenceDone = false;
    float value = 0;
    // SetTarget ties the tween to doomed's life. The lambdas do not touch the object, so the count
    // of writes shows when stepping stops.
    tweens.To<float>([] { return 0.0f; }, [&](float) { ++writes; }, 1, 1)
        .SetTarget(doomed)
        .OnComplete([&] { completed = true; });
    Sequence s = tweens.CreateSequence();
    s.Append(TweenLocalMove(doomed.GetTransform(), {5, 0, 0}, 1))
        .Insert(0, FloatTo(value, 1, 1).SetTarget(kept))
        .OnComplete([&] { sequenceDone = true; });

    Frames(3);
    const int before = writes;
    EXPECT_GT(before, 0);
    tw.World().Destroy(&doomed);
    Frames(1);  // still alive during the frame it is destroyed in
    EXPECT_EQ(writes, before + 1);
    Frames(10);
    EXPECT_EQ(writes, before + 1);
    // Losing its object ends a tween without completing it, so its OnComplete stays silent.
    EXPECT_FALSE(completed);
    // The sequence carries on with its other tweens and completes.
    EXPECT_EQ(value, 1.0f);
    EXPECT_TRUE(sequenceDone);
}

TEST_F(TweenTest, TransformShortcutsReachTheirEnds) {
    SceneObject& o = tw.Create("O");
    Transform& t = o.GetTransform();
    t.SetLocalScale({0, 0, 0});
    TweenLocalScale(t, {1.2f, 1.2f, 1.2f}, 0.5f).SetEase(Ease::OutBack);
    TweenLocalMove(t, {1, 2, 3}, 0.5f);
    Frames(5);
    // OutBack swings past 1.2 on its way, so exact equality here also shows that the overshoot is
    // gone at the end.
    EXPECT_EQ(t.LocalScale(), Vector3(1.2f));
    EXPECT_EQ(t.LocalPosition(), Vector3(1, 2, 3));

    TweenLocalScaleAxis(t, 1, 0, 0.5f);
    Frames(5);
    EXPECT_EQ(t.LocalScale(), Vector3(1.2f, 0, 1.2f));
}

TEST_F(TweenTest, RotationTurnsTheShortWayWhenFoldedAndThePlainWayBeyond360) {
    // Folded takes the short way: 20 to 350 is -30, so half time is 20 - 15 = 5. Beyond360 takes
    // the plain difference: +330, so 20 + 165 = 185. An exact half turn has no shorter side and
    // follows the sign given: 10 to 190 passes 100, while 10 to -170 passes 280.
    const struct {
        const char* name;
        RotateMode mode;
        Vector3 start, end;
        float midZ;  // Euler z at half time, in [0, 360)
    } cases[] = {
        {"half turn down, folded", RotateMode::Folded, {0, 0, 180}, {0, 0, 0}, 90},
        {"to 360, beyond", RotateMode::Beyond360, {0, 0, 180}, {0, 0, 360}, 270},
        {"down across zero, folded", RotateMode::Folded, {0, 0, 20}, {0, 0, 350}, 5},
        {"up the long way, beyond", RotateMode::Beyond360, {0, 0, 20}, {0, 0, 350}, 185},
        {"across zero", RotateMode::Folded, {0, 0, 350}, {0, 0, 30}, 10},
        {"out left by a half turn", RotateMode::Folded, {0, 0, 10}, {0, 0, 190}, 100},
        {"out right by a half turn", RotateMode::Folded, {0, 0, 10}, {0, 0, -170}, 280},
    };
    for (const auto& c : cases) {
        SceneObject& o = tw.Create(c.name);
        Transform& t = o.GetTransform();
        t.SetEulerAngles(c.start);
        TweenRotation(t, c.end, 1, c.mode).SetEase(Ease::Linear);
        Frames(5);
        EXPECT_NEAR(t.EulerAngles().z, c.midZ, 0.05f) << c.name;
        Frames(5);
        EXPECT_NEAR(Angle(t.Rotation(), Euler(c.end)), 0, 0.05f) << c.name;
    }
}

TEST_F(TweenTest, ShakeMovesOnEveryAxisAndReturnsExactlyToRest) {
    SceneObject& o = tw.Create("Camera");
    Transform& t = o.GetTransform();
    const Vector3 rest{1, 2, 3};
    t.SetLocalPosition(rest);
    Tween shake = ShakeLocalPosition(t, 1, 0.5f, 10, 90, true);
    Vector3 reach{0};
    float early = 0, late = 0;
    for (int i = 0; i < 9; ++i) {
        Frames(1);
        const Vector3 off = t.LocalPosition() - rest;
        reach = glm::max(reach, glm::abs(off));
        (i < 3 ? early : late) = std::max(i < 3 ? early : late, Magnitude(off));
        EXPECT_LE(Magnitude(off), 0.5f + 1e-4f);
    }
    EXPECT_GT(reach.x, 0.01f);
    EXPECT_GT(reach.y, 0.01f);
    EXPECT_GT(reach.z, 0.01f);
    EXPECT_GT(early, late);  // fades out
    // The tenth frame reaches the full second, where the position must be rest itself and not just
    // near it; otherwise repeated shakes would let the object drift.
    Frames(1);
    EXPECT_EQ(t.LocalPosition(), rest);
    EXPECT_TRUE(shake.IsComplete());

    // Completing a running shake also snaps back to rest.
    Tween again = ShakeLocalPosition(t, 1, 0.5f, 10);
    Frames(3);
    EXPECT_NE(t.LocalPosition(), rest);
    again.Kill(true);
    EXPECT_EQ(t.LocalPosition(), rest);
}

TEST(Tweens, SameFramesAndSeedGiveTheSameShake) {
    auto run = [](int seed) {
        TestWorld tw;
        // Seeds the world's own generator before the shake is made, so its draws follow from the
        // seed.
        tw.World().Get<Tweens>().ShakeRandom().InitState(seed);
        Transform& t = tw.Create("O").GetTransform();
        ShakeLocalPosition(t, 0.5f, 1, 8);
        std::vector<Vector3> path;
        for (int i = 0; i < 30; ++i) {
            tw.Step(1);
            path.push_back(t.LocalPosition());
        }
        return path;
    };
    EXPECT_EQ(run(7), run(7));
    // Keeps the check above from passing for a shake that ignores the seed.
    EXPECT_NE(run(7), run(8));
}

TEST(Tweens, AColourTweenCreatedBeforeAnotherPlaysReadsTheValueAtItsStart) {
    // Two fade-ins on one colour: the second is made after the first hid it, so it ends hidden.
    TestWorld tw;
    Tweens& tweens = tw.World().Get<Tweens>();
    Color colour{1, 1, 1, 0.8f};
    // Takes the current alpha as the end value, then hides the colour. Called twice in a row, the
    // first tween aims at 0.8 and the second at 0.
    auto fadeIn = [&] {
        const float alpha = colour.a;
        colour.a = 0;
        return tweens.To<Color>([&] { return colour; }, [&](Color c) { colour = c; },
                                Color(colour.r, colour.g, colour.b, alpha), 0.5f);
    };
    fadeIn();
    fadeIn();
    tw.StepSeconds(1);
    EXPECT_EQ(colour.a, 0.0f);

    colour.a = 0.8f;
    Sequence s = tweens.CreateSequence();
    s.Append(tweens.DelayedCall(0.5f, [] {})).Append(fadeIn());
    tw.StepSeconds(1.5);
    EXPECT_FLOAT_EQ(colour.a, 0.8f);
}

TEST(Tweens, WorldEndKillsTweensAndHandlesStaySafe) {
    Tween kept;
    bool called = false;
    {
        TestWorld tw;
        kept = tw.World().Get<Tweens>().DelayedCall(1, [&] { called = true; });
        tw.Step(2);
    }
    EXPECT_FALSE(kept.IsPlaying());
    // The tween is gone with its world, so even a completing kill does nothing and the callback
    // due at 1 s stays unrun.
    kept.Kill(true);
    EXPECT_FALSE(called);
}

// The visible arm of the real character: it stretches only while the target is beyond reach and
// every segment stands square, thins and keeps the glove's size, wobbles, springs back; and the
// height smoothing of the target in height zones.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/arm/arm_elastic.h"
#include "game/arm/arm_fixture.h"
#include "game/arm/hand_controller.h"
#include "game/arm/punch_controller.h"
#include "game/arm/stabilizer.h"

using engine::Vector2;
using engine::Vector3;

namespace {
constexpr const char* kUpperArm = "Mannequin/Hips/Spine/Chest/UpperArm_L";
constexpr const char* kFakeArm = "Mannequin/Hips/Spine/Chest/UpperArm_L/LowerArm_L/ForearmAxis/ArmPivot/FakeArm";
constexpr const char* kForeArm =
    "Mannequin/Hips/Spine/Chest/UpperArm_L/LowerArm_L/ForearmAxis/ArmPivot/FakeArm/FakeForeArm";
constexpr const char* kGlove =
    "Mannequin/Hips/Spine/Chest/UpperArm_L/LowerArm_L/ForearmAxis/ArmPivot/FakeArm/FakeForeArm/Glove";

float Extension(ArmFixture& f) { return f.Find(kFakeArm).LocalPosition().y; }

// Presses on the fist and drags it far out of reach for 0.4 s, with the finger kept down: the
// arm is stretched then.
void StretchOutOfReach(ArmFixture& f) {
    const Vector2 grab = f.Screen(f.Find("FistTarget").Position());
    f.tw.Script().Press(grab).MoveTo({grab.x + 250, grab.y + 200}, 10);
    f.tw.StepSeconds(0.4);
}
}  // namespace

TEST(ArmElastic, StretchesOnlyBeyondReachUpToItsLimitThinsAndSpringsBack) {
    ArmFixture f;
    f.tw.Step(5);
    ArmElastic& elastic = f.Get<ArmElastic>(kUpperArm);
    engine::Transform& target = f.Find("FistTarget");
    ASSERT_LT(glm::distance(target.Position(), elastic._startPoint->Position()), elastic._maxDistance);

    // A finger down on the fist, within reach: the arm stays at rest.
    const Vector2 grab = f.Screen(target.Position());
    f.tw.Script().Press(grab);
    f.tw.Step(20);
    EXPECT_TRUE(elastic.IsTease());
    EXPECT_NEAR(Extension(f), 0, 1e-5);

    // Dragged far out: the fake arm slides out by the distance beyond reach, at most the limit.
    f.tw.Script().MoveTo({grab.x + 250, grab.y + 200}, 10);
    // On the way the stretched arm bends back about the elbow behind its motion.
    engine::Transform& pivot = f.Find(kFakeArm).Parent() ? *f.Find(kFakeArm).Parent() : f.Find(kFakeArm);
    float bend = 0;
    for (int i = 0; i < 72; ++i) {
        f.tw.Step();
        bend = std::max(bend, engine::Angle(pivot.LocalRotation(), engine::QuatIdentity()));
    }
    EXPECT_GT(bend, 1.0f);
    elastic._maxDistanceTease = 0.8f;
    f.tw.StepSeconds(0.6);
    const float d = glm::distance(target.Position(), elastic._startPoint->Position());
    ASSERT_GT(d - elastic._maxDistance, 0.8f);
    EXPECT_NEAR(Extension(f), 0.8f, 0.01f);
    // Beyond the thinning distance the forearm is at its thinnest, and the glove keeps its size.
    ASSERT_GT(d, elastic._maxDistanceScale);
    EXPECT_NEAR(glm::distance(f.Find(kForeArm).LocalScale(), elastic._elasticMinSize), 0, 1e-4);
    const Vector3 glove = f.Find(kGlove).LossyScale();
    EXPECT_NEAR(glm::distance(glove, Vector3(1)), 0, 1e-4) << glove.x << " " << glove.y << " " << glove.z;

    // The finger lifts: the arm slides back and the forearm fills out again.
    f.tw.Script().Release();
    f.tw.StepSeconds(1.0);
    EXPECT_FALSE(elastic.IsTease());
    EXPECT_NEAR(Extension(f), 0, 1e-3);
    EXPECT_NEAR(glm::distance(f.Find(kForeArm).LocalScale(), Vector3(1)), 0, 1e-4);
    EXPECT_LT(engine::Angle(pivot.LocalRotation(), engine::QuatIdentity()), 0.2f) << "the wobble has died down";
}

TEST(ArmElastic, ASegmentOffSquareStopsTheStretchAndTheArmSlidesBackWhileTheFingerStaysDown) {
    ArmFixture f;
    f.tw.Step(5);
    ArmElastic& elastic = f.Get<ArmElastic>(kUpperArm);
    StretchOutOfReach(f);
    ASSERT_TRUE(elastic.IsCanTease());
    const float stretched = Extension(f);
    ASSERT_GT(stretched, 1.0f);

    // The stretched segment's stabilizer turned 10 degrees off square to the flex arm.
    engine::Transform& fake = f.Find(kFakeArm);
    fake.SetLocalRotation(engine::Euler({10, 0, 0}));
    EXPECT_FALSE(elastic.IsCanTease());
    f.tw.Step();
    // One frame of sliding back: a share elasticSpeedBack × frame time of the way home, twice
    // (the finger's update, then the after-update return is skipped while the finger is down).
    const float share = engine::Clamp01(elastic.elasticSpeedBack * f.tw.Time().deltaTime);
    EXPECT_NEAR(Extension(f), stretched * (1 - share), 1e-3);
    f.tw.StepSeconds(1.0);
    EXPECT_NEAR(Extension(f), 0, 1e-3);
    EXPECT_TRUE(f.tw.Input().PointerHeld());
}

TEST(ArmElastic, TheArmsRootSegmentIsLeftOutOfTheSquareCheck) {
    ArmFixture f;
    f.tw.Step(5);
    ArmElastic& elastic = f.Get<ArmElastic>(kUpperArm);
    StretchOutOfReach(f);
    ASSERT_TRUE(elastic.IsCanTease());
    // The upper arm (the root segment, with the first stabilizer) turns off square; everything
    // below it keeps its pose, the flex axis and the stretched segment's stabilizer included.
    engine::Transform& upper = f.Find(kUpperArm);
    engine::Transform& lower = f.Find((std::string(kUpperArm) + "/LowerArm_L").c_str());
    const engine::Quaternion lowerRotation = lower.Rotation();
    const Vector3 lowerPosition = lower.Position();
    upper.SetLocalRotation(upper.LocalRotation() * engine::Euler({35, 0, 0}));
    lower.SetRotation(lowerRotation);
    lower.SetPosition(lowerPosition);
    ASSERT_GT(std::abs(engine::Angle(upper.Forward(), elastic._flexArm->Forward()) - 90.0f), 10.0f);
    EXPECT_TRUE(elastic.IsCanTease()) << "only the segments below the root count";
    // The same turn on the stretched segment does stop it.
    engine::Transform& fake = f.Find(kFakeArm);
    fake.SetLocalRotation(fake.LocalRotation() * engine::Euler({35, 0, 0}));
    EXPECT_FALSE(elastic.IsCanTease());
}

TEST(ArmElastic, TheArmStretchesOverTimeAtARateSetByItsSpeed) {
    // The extension after each frame of the same drag, with the arm stretching at `speed`.
    auto stretch = [](float speed) {
        ArmFixture f;
        f.tw.Step(5);
        ArmElastic& elastic = f.Get<ArmElastic>(kUpperArm);
        elastic.elasticSpeedUp = speed;
        const Vector2 grab = f.Screen(f.Find("FistTarget").Position());
        f.tw.Script().Press(grab).MoveTo({grab.x + 250, grab.y + 200}, 10);
        std::vector<float> out;
        for (int i = 0; i < 90; ++i) {
            f.tw.Step();
            out.push_back(Extension(f));
        }
        return out;
    };
    const std::vector<float> slow = stretch(2), fast = stretch(4);
    size_t first = 0;
    while (first < slow.size() && slow[first] <= 1e-6f) ++first;
    ASSERT_LT(first + 10, slow.size()) << "the arm never stretched";
    // Not at once: a frame after it starts, the arm is a small part of the way out, and twice
    // the speed covers about twice that.
    EXPECT_LT(slow[first], 0.25f * slow.back());
    EXPECT_NEAR(fast[first] / slow[first], 2.0f, 0.2f);
    // Over the next frames it keeps growing, the faster arm ahead.
    for (size_t i = first + 1; i < first + 10; ++i) {
        EXPECT_GE(slow[i], slow[i - 1]) << i;
        EXPECT_GT(fast[i], slow[i]) << i;
    }
}

TEST(ArmElastic, LiftingAnyFingerEndsTheStretchMode) {
    ArmFixture f;
    f.tw.Step(5);
    ArmElastic& elastic = f.Get<ArmElastic>(kUpperArm);
    f.tw.Script().Press({100, 300}, 1).Press({400, 300}, 2);
    f.tw.Step(3);
    EXPECT_TRUE(elastic.IsTease());
    f.tw.Script().Release(2);
    f.tw.Step(2);
    EXPECT_FALSE(elastic.IsTease());
    EXPECT_EQ(f.tw.Input().GetFingers().size(), 1u);
}

TEST(Stabilizer, TiltsItsSegmentBehindItsMotionAndSettlesBack) {
    TestWorld tw;
    tw.Time().targetFrameRate = 120;
    // The segment sits at its parent's origin (as the arm's segments do) and the parent moves.
    engine::SceneObject& carrier = tw.Create("Carrier");
    engine::SceneObject& seg = tw.Create("Segment", &carrier.GetTransform());
    engine::SceneObject& part = tw.Create("Part", &seg.GetTransform());
    auto& s = seg.AddComponent<Stabilizer>();
    s._movePart = &part.GetTransform();
    s.mass = 0.5f;
    tw.Step();
    // Moving along +X: the point lags at -X, so the part tilts about Z (positive), nothing about X.
    float most = 0;
    for (int i = 0; i < 60; ++i) {
        carrier.GetTransform().Translate({0.05f, 0, 0});
        tw.Step();
        const Vector3 e = part.GetTransform().LocalEulerAngles();
        EXPECT_NEAR(std::remainder(e.x, 360.0f), 0, 1e-3) << i;
        most = std::max(most, std::remainder(e.z, 360.0f));
    }
    EXPECT_GT(most, 1.0f);
    // Stopped: it swings through and settles.
    bool overshot = false;
    for (int i = 0; i < 600; ++i) {
        tw.Step();
        overshot |= std::remainder(part.GetTransform().LocalEulerAngles().z, 360.0f) < -0.05f;
    }
    EXPECT_TRUE(overshot);
    EXPECT_NEAR(std::remainder(part.GetTransform().LocalEulerAngles().z, 360.0f), 0, 0.01f);
}

TEST(HandController, SinksOverTheSameNumberOfFramesAt60AsAt120Fps) {
    // The hand's height after each frame once its goal drops, at a frame rate.
    auto sink = [](int fps) {
        TestWorld tw;
        tw.Time().targetFrameRate = fps;
        engine::SceneObject& hand = tw.Create("Hand");
        hand.GetTransform().SetPosition({0, HandController::kHighHeight, 0});
        auto& controller = hand.AddComponent<HandController>();
        controller.yPos = HandController::kHighHeight;
        tw.Step(3);
        controller.yPos = HandController::kLowHeight;
        std::vector<float> heights;
        for (int i = 0; i < 200; ++i) {
            tw.Step();
            heights.push_back(hand.GetTransform().Position().y);
        }
        return heights;
    };
    const std::vector<float> at120 = sink(120), at60 = sink(60);
    ASSERT_EQ(at120.size(), at60.size());
    EXPECT_LT(at60[0], HandController::kHighHeight) << "it starts down at once";
    EXPECT_GT(at60[0], HandController::kLowHeight) << "but does not snap";
    for (size_t i = 0; i < at60.size(); ++i) EXPECT_NEAR(at60[i], at120[i], 1e-3) << "frame " << i;
    EXPECT_NEAR(at60.back(), HandController::kLowHeight, 0.01f);
}

TEST(HandController, SinksInHeightZonesAndRisesOutsideThemSmoothly) {
    TestWorld tw;
    tw.Time().targetFrameRate = 120;
    engine::SceneObject& zone = tw.Create("Zone");
    zone.SetTag("HeightTrigger");
    zone.GetTransform().SetPosition({0, 1, 5});
    auto& box = zone.AddComponent<engine::BoxCollider>();
    box.SetSize({4, 4, 4});
    box.SetTrigger(true);
    engine::SceneObject& hand = tw.Create("Hand");
    hand.GetTransform().SetPosition({0, 1.6f, 0});
    hand.AddComponent<engine::RigidBody>().SetKinematic(true);
    auto& sphere = hand.AddComponent<engine::SphereCollider>();
    sphere.SetTrigger(true);
    auto& controller = hand.AddComponent<HandController>();
    controller.yPos = 1.6f;
    tw.Step(3);

    auto settle = [&](float goal) {
        float last = hand.GetTransform().Position().y;
        for (int i = 0; i < 240; ++i) {
            tw.Step();
            const float y = hand.GetTransform().Position().y;
            EXPECT_LT(std::abs(y - last), 0.05f) << "no snapping, frame " << i;
            last = y;
        }
        EXPECT_NEAR(last, goal, 1e-3);
    };
    hand.GetTransform().SetPosition({0, 1.6f, 5});
    tw.Step(5);  // a physics step or two
    EXPECT_EQ(controller.yPos, HandController::kLowHeight);
    settle(0.75f);
    EXPECT_NEAR(hand.GetTransform().Position().z, 5, 1e-5) << "x and z stay";
    hand.GetTransform().SetPosition({0, 0.75f, -5});
    tw.Step(5);
    EXPECT_EQ(controller.yPos, HandController::kHighHeight);
    settle(1.6f);
}

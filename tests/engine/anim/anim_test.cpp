// Procedural clips driven by bool parameters, and the two-bone solver.

#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/anim/two_bone_ik.h"
#include "engine/scene/scene_object.h"
#include "test_world.h"

using namespace engine;

namespace {
// Idle names no parameter, which makes it the default clip, while Run waits for isStart. Leg rests
// at a yaw of 5 and Hips at a height of 1, so the tests can tell an offset added to the rest pose
// from a pose that replaces it.
constexpr const char* kRig = R"({
    "name": "Rig",
    "components": [ { "type": "Animator", "blendSeconds": 0.2, "clips": [
        { "name": "Idle", "cyclesPerSecond": 1, "channels": [ { "bone": { "ref": "Leg" }, "rotation": [10, 0, 0] } ] },
        { "name": "Run", "parameter": "isStart", "cyclesPerSecond": 1,
          "channels": [ { "bone": { "ref": "Leg" }, "swing": [40, 0, 0] },
                        { "bone": { "ref": "Hips" }, "bob": [0, 0.1, 0], "bounce": true } ] } ] } ],
    "children": [ { "name": "Leg", "rotation": [0, 5, 0] }, { "name": "Hips", "position": [0, 1, 0] } ]
})";

// Angles above 180 are mapped to negative ones, so that a backward swing read as 320 becomes -40
// and the minimum and maximum of a swing can be compared.
float Pitch(const Transform& t) {
    float x = EulerAngles(t.LocalRotation()).x;
    return x > 180 ? x - 360 : x;
}
}  // namespace

TEST(Animator, DefaultClipPlaysUntilItsParameterSelectsAnotherThenBlends) {
    TestWorld tw;
    SceneObject* rig = tw.Spawn(kRig);
    ASSERT_NE(rig, nullptr);
    auto* anim = rig->GetComponent<Animator>();
    Transform& leg = *rig->GetTransform().Find("Leg");
    Transform& hips = *rig->GetTransform().Find("Hips");
    tw.Step(3);
    EXPECT_EQ(anim->CurrentClip()->name, "Idle");
    EXPECT_NEAR(Pitch(leg), 10, 1e-3) << "the idle pose is added to the rest rotation";
    EXPECT_NEAR(EulerAngles(leg.LocalRotation()).y, 5, 1e-3) << "the rest rotation is kept";

    anim->SetBool("isStart", true);
    // One frame is shorter than the 0.2 second blend, so the weight must lie strictly between 0
    // and 1 here. The 0.3 seconds stepped below then outlast the blend.
    tw.Step(1);
    EXPECT_EQ(anim->CurrentClip()->name, "Run");
    EXPECT_GT(anim->BlendWeight(), 0);
    EXPECT_LT(anim->BlendWeight(), 1) << "the change cross-fades";
    tw.StepSeconds(0.3);
    EXPECT_FLOAT_EQ(anim->BlendWeight(), 1);

    // Over one cycle the swing reaches both sides and the bounce only lifts.
    float lo = 1e9, hi = -1e9, lowest = 1e9;
    for (int i = 0; i < 60; ++i) {
        tw.Step(1);
        lo = std::min(lo, Pitch(leg));
        hi = std::max(hi, Pitch(leg));
        lowest = std::min(lowest, hips.LocalPosition().y);
    }
    // Frames need not land exactly on the peak of the swing, hence the tolerance of 1.5 degrees
    // around 40 and -40.
    EXPECT_NEAR(hi, 40, 1.5);
    EXPECT_NEAR(lo, -40, 1.5);
    // Hips rest at a height of 1. A bob of 0.1 that went both ways would dip to 0.9, so staying at
    // 1 or above shows that bounce keeps the offset upward.
    EXPECT_GE(lowest, 1 - 1e-4);
}

TEST(Animator, DisabledAnimatorLeavesTheBonesAndSpeedScalesTheCycle) {
    TestWorld tw;
    SceneObject* rig = tw.Spawn(kRig);
    auto* anim = rig->GetComponent<Animator>();
    Transform& leg = *rig->GetTransform().Find("Leg");
    anim->SetBool("isStart", true);
    // Without a blend the Run clip takes over at once, so the 10 degrees of the Idle clip cannot
    // mix into the pitch expected to be 0.
    anim->blendSeconds = 0;
    anim->speed = 0;
    tw.Step(10);
    EXPECT_NEAR(Pitch(leg), 0, 1e-3) << "speed 0 holds the cycle at its start";
    anim->speed = 1;
    anim->SetEnabled(false);
    // The roll is written after the animator is disabled. Neither clip turns the leg to 33 degrees
    // about Z, so a later write by the animator would show.
    leg.SetLocalRotation(Euler(Vector3(0, 0, 33)));
    tw.Step(10);
    EXPECT_NEAR(EulerAngles(leg.LocalRotation()).z, 33, 1e-3) << "a disabled animator writes nothing";
}

TEST(TwoBoneIK, EndReachesATargetWithinReachAndPointsAtOneBeyond) {
    TestWorld tw;
    // The target sits outside the chain, as the fist target does.
    SceneObject* rig = tw.Spawn(R"({
        "name": "Rig", "children": [
          { "name": "Upper", "components": [ { "type": "TwoBoneIK", "mid": { "ref": "Upper/Lower" },
              "end": { "ref": "Upper/Lower/Hand" }, "target": { "ref": "Target" }, "pole": [0, 0, -1] } ],
            "children": [ { "name": "Lower", "position": [0, -1, 0], "children": [ { "name": "Hand", "position": [0, -1, 0] } ] } ] },
          { "name": "Target", "position": [1, -1, 0.5] } ] })");
    ASSERT_NE(rig, nullptr);
    // Each of the two bones is 1 long, so the arm reaches 2 from Upper at the origin. The target
    // at (1, -1, 0.5) is 1.5 away, near enough to be met but too near for a straight arm, which is
    // why the elbow has to bend.
    SceneObject* arm = &rig->GetTransform().Find("Upper")->Object();
    Transform& hand = *arm->GetTransform().Find("Lower/Hand");
    Transform& target = *rig->GetTransform().Find("Target");
    tw.Step(1);
    EXPECT_LT(glm::length(hand.Position() - target.Position()), 1e-3);
    EXPECT_LT(arm->GetTransform().Find("Lower")->Position().z, 0) << "the elbow bends towards the pole";

    target.SetPosition(Vector3(0, 0, 5));  // out of reach: the arm stretches towards it
    tw.Step(1);
    // The target is 5 away and the arm only 2 long, so direction and length are checked separately
    // instead of the distance to the target.
    const Vector3 dir = glm::normalize(hand.Position() - arm->GetTransform().Position());
    EXPECT_GT(glm::dot(dir, Vector3(0, 0, 1)), 0.999f);
    EXPECT_NEAR(glm::length(hand.Position() - arm->GetTransform().Position()), 2, 1e-2);

    arm->GetComponent<TwoBoneIK>()->SetEnabled(false);
    target.SetPosition(Vector3(0, -2, 0));
    // The hand still lies near (0, 0, 2) from the step before, while the target has moved to (0,
    // -2, 0). A solver that still ran would move the hand far beyond the tolerance.
    const Vector3 before = hand.Position();
    tw.Step(1);
    EXPECT_LT(glm::length(hand.Position() - before), 1e-5) << "a disabled solver leaves the arm";
}

// Ragdolls from templates: bones follow their transforms while kinematic, fall and settle as
// one jointed body when freed, never collide with each other; and the whole simulation is
// deterministic.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "physics_test_util.h"

using namespace physics_test;

namespace {

// A small mannequin: hips, spine, head in a column and two arms sideways, every bone a
// kinematic capsule joined to its parent bone.
const char* kRagdoll = R"({
  "name": "Ragdoll", "layer": "Ragdoll",
  "children": [
    { "name": "Hips", "position": [0, 0, 0], "layer": "Ragdoll",
      "components": [
        { "type": "RigidBody", "mass": 10, "isKinematic": true },
        { "type": "CapsuleCollider", "radius": 0.15, "height": 0.5, "direction": "X" } ],
      "children": [
        { "name": "Spine", "position": [0, 0.45, 0], "layer": "Ragdoll",
          "components": [
            { "type": "RigidBody", "mass": 8, "isKinematic": true },
            { "type": "CapsuleCollider", "radius": 0.15, "height": 0.6 },
            { "type": "CharacterJoint", "connectedBody": { "ref": "Hips#RigidBody" }, "anchor": [0, -0.3, 0],
              "axis": [0, 1, 0], "swingAxis": [1, 0, 0], "lowTwistLimit": -20, "highTwistLimit": 20,
              "swing1Limit": 30, "swing2Limit": 30 } ],
          "children": [
            { "name": "Head", "position": [0, 0.5, 0], "layer": "Ragdoll",
              "components": [
                { "type": "RigidBody", "mass": 4, "isKinematic": true },
                { "type": "SphereCollider", "radius": 0.15 },
                { "type": "CharacterJoint", "connectedBody": { "ref": "Hips/Spine#RigidBody" }, "anchor": [0, -0.2, 0],
                  "axis": [0, 1, 0], "swingAxis": [1, 0, 0] } ] },
            { "name": "ArmL", "position": [-0.45, 0.2, 0], "layer": "Ragdoll",
              "components": [
                { "type": "RigidBody", "mass": 2, "isKinematic": true },
                { "type": "CapsuleCollider", "radius": 0.08, "height": 0.6, "direction": "X" },
                { "type": "CharacterJoint", "connectedBody": { "ref": "Hips/Spine#RigidBody" }, "anchor": [0.3, 0, 0] } ] },
            { "name": "ArmR", "position": [0.45, 0.2, 0], "layer": "Ragdoll",
              "components": [
                { "type": "RigidBody", "mass": 2, "isKinematic": true },
                { "type": "CapsuleCollider", "radius": 0.08, "height": 0.6, "direction": "X" },
                { "type": "CharacterJoint", "connectedBody": { "ref": "Hips/Spine#RigidBody" }, "anchor": [-0.3, 0, 0],
                  "axis": [-1, 0, 0] } ] }
          ] }
      ] }
  ]
})";

// The tests take bone 0 as the hips, 1 as the spine and 2 as the head, so they depend on the
// search returning parents before children in template order. This list supplies the expected
// count and the names that contacts are checked against.
const std::vector<std::string> kBones = {"Hips", "Spine", "Head", "ArmL", "ArmR"};

// Uses EXPECT because an ASSERT cannot return from a function with a result. The pointers belong
// to the spawned objects and must not outlive their world.
std::vector<RigidBody*> Bones(SceneObject& root) {
    std::vector<RigidBody*> out = root.GetComponentsInChildren<RigidBody>();
    EXPECT_EQ(out.size(), kBones.size());
    return out;
}

}  // namespace

TEST(PhysicsRagdoll, FollowsItsAnimationThenFallsSettlesAndSleeps) {
    TestWorld tw;
    Ground(tw);
    SceneObject* ragdoll = tw.Spawn(kRagdoll);
    ASSERT_NE(ragdoll, nullptr);
    ragdoll->GetTransform().SetPosition(Vector3(0, 2, 0));
    std::vector<RigidBody*> bones = Bones(*ragdoll);
    for (RigidBody* b : bones) {
        EXPECT_TRUE(b->IsKinematic());
        b->Object().AddComponent<ContactLog>();
    }
    // Animated: the bodies follow the bones' transforms step by step.
    for (int i = 0; i < 10; ++i) {
        ragdoll->GetTransform().Translate(Vector3(0.05f, 0, 0));
        // Turns the head by itself from 0 to 27 degrees while the root slides 0.5 in total, so
        // that both a bone's own motion and its parent's motion have to reach the bodies.
        bones[2]->GetTransform().SetLocalRotation(Euler(Vector3(0, 0, 3.0f * float(i))));
        StepOnce(tw);
        for (RigidBody* b : bones) {
            EXPECT_NEAR(glm::distance(b->Position(), b->GetTransform().Position()), 0, 1e-4f) << b->Name();
        }
    }
    for (auto* j : ragdoll->GetComponentsInChildren<CharacterJoint>()) EXPECT_TRUE(j->IsBuilt()) << j->Name();
    // Taken before the bones are freed, as the reference for the joint check after the fall; the
    // template puts the spine 0.45 above the hips.
    const float spineToHips = glm::distance(bones[0]->Position(), bones[1]->Position());

    for (RigidBody* b : bones) b->SetKinematic(false);
    bool fell = false;
    int sleptAt = -1;
    // At 50 steps a second this allows 15 seconds, and it ends early in the first step in which
    // all five bones sleep together. One waking bone spoils that step's verdict, since the flag
    // starts afresh each step.
    for (int step = 0; step < 15 * 50 && sleptAt < 0; ++step) {
        StepOnce(tw);
        fell = fell || bones[0]->Position().y < 1.0f;
        bool all = true;
        for (RigidBody* b : bones) all = all && b->IsSleeping();
        if (all) sleptAt = step;
    }
    EXPECT_TRUE(fell);
    EXPECT_GE(sleptAt, 0) << "the ragdoll settles and sleeps within 15 seconds";
    for (RigidBody* b : bones) {
        EXPECT_GT(b->Position().y, 0.0f) << b->Name() << " stays above the ground";
        EXPECT_LT(b->Position().y, 0.6f) << b->Name() << " lies on it";
        // Bones of one ragdoll never touch each other; they all touch the ground or a neighbour's joint.
        for (const auto& e : b->Object().GetComponent<ContactLog>()->entries) {
            EXPECT_EQ(std::find(kBones.begin(), kBones.end(), e.other), kBones.end()) << b->Name() << " hit " << e.other;
        }
    }
    // The joints held: the spine is still where it joins the hips.
    EXPECT_NEAR(glm::distance(bones[0]->Position(), bones[1]->Position()), spineToHips, 0.1f);
}

TEST(PhysicsRagdoll, ARagdollPutToSleepAtRestWakesWhenSomethingFallsOnIt) {
    TestWorld tw;
    Ground(tw);
    SceneObject* ragdoll = tw.Spawn(kRagdoll);
    ASSERT_NE(ragdoll, nullptr);
    ragdoll->GetTransform().SetPosition(Vector3(0, 1, 0));
    std::vector<RigidBody*> bones = Bones(*ragdoll);
    for (RigidBody* b : bones) b->SetKinematic(false);
    auto allAsleep = [&] {
        for (RigidBody* b : bones) {
            if (!b->IsSleeping()) return false;
        }
        return true;
    };
    int steps = 0;
    // Stops at sleep or after 300 steps, whichever comes first; the assertion after it tells the
    // two apart.
    while (!allAsleep() && steps < 6 * 50) {
        StepOnce(tw);
        ++steps;
    }
    ASSERT_TRUE(allAsleep()) << "the ragdoll lies still and sleeps within 6 seconds";
    const Vector3 hips = bones[0]->Position();

    // A crate dropped onto the sleeping hips wakes the whole ragdoll and moves it.
    Box(tw, "Crate", hips + Vector3(0, 1.5f, 0), Vector3(0.5f), Motion::Dynamic, false, 20.0f);
    bool woke = false;
    for (int i = 0; i < 50 && !woke; ++i) {
        StepOnce(tw);
        for (RigidBody* b : bones) woke = woke || !b->IsSleeping();
    }
    EXPECT_TRUE(woke);
    // Waking comes at the very start of the hit, so ten more steps give the push time to show as
    // movement.
    StepOnce(tw, 10);
    EXPECT_GT(glm::distance(bones[0]->Position(), hips), 0.01f) << "the hit moves the hips";
}

namespace {

// Builds a world of its own on each call, so nothing carries over between runs, and returns a hash
// by value before that world is destroyed. The nudge shifts one box and nothing else.
uint64_t RunPile(float nudge) {
    TestWorld tw;
    Ground(tw);
    for (int i = 0; i < 24; ++i) {
        // Four columns, three rows and two layers make 24 boxes. Box 5 is column 1, row 1, lower
        // layer, so it starts at x = -0.3 + nudge, z = 0 and height 1; box 23 starts at (1.1, 1.8,
        // 0.7).
        const float x = float(i % 4) * 0.7f - 1.0f + (i == 5 ? nudge : 0.0f);
        const float z = float((i / 4) % 3) * 0.7f - 0.7f;
        SceneObject& b = Box(tw, "Box" + std::to_string(i), Vector3(x, 1.0f + 0.8f * float(i / 12), z), Vector3(0.6f));
        b.GetTransform().SetRotation(Euler(Vector3(0, 7.0f * float(i), 11.0f * float(i % 5))));
    }
    SceneObject* ragdoll = tw.Spawn(kRagdoll);
    ragdoll->GetTransform().SetPosition(Vector3(0.2f, 4, 0.1f));
    for (RigidBody* b : Bones(*ragdoll)) b->SetKinematic(false);
    auto& physics = tw.World().Get<PhysicsWorld>();
    tw.Step(1000, 0.02f);
    // Two hashes can be compared only after the same number of steps, so this confirms that the
    // call ran all 1000.
    EXPECT_EQ(physics.StepCount(), 1000);
    return physics.StateHash();
}

}  // namespace

TEST(PhysicsDeterminism, SameSceneInFreshWorldsGivesTheSameStateAfterAThousandSteps) {
    const uint64_t a = RunPile(0);
    const uint64_t b = RunPile(0);
    EXPECT_EQ(a, b);
    // Guards the check above: a hash that ignored positions would be equal for both scenes.
    EXPECT_NE(a, RunPile(0.001f)) << "the hash must see a millimetre of difference";
}

TEST(PhysicsRagdoll, JointsKeepTheRestPoseTheyWereMadeWith) {
    // An upper bone hangs still; the lower one is jointed to it with 20-degree limits, then
    // animated 60 degrees aside, its collider switched off and on (its body is rebuilt) and freed.
    TestWorld tw;
    auto bone = [&](const char* name, const Vector3& at) -> SceneObject& {
        SceneObject& o = tw.Create(name);
        o.GetTransform().SetPosition(at);
        auto& rb = o.AddComponent<RigidBody>();
        rb.SetKinematic(true);
        rb.SetUseGravity(false);
        auto& c = o.AddComponent<CapsuleCollider>();
        c.SetRadius(0.1f);
        c.SetHeight(1.0f);
        return o;
    };
    SceneObject& upper = bone("Upper", Vector3(0, 5, 0));
    SceneObject& lower = bone("Lower", Vector3(0, 4, 0));
    auto& joint = lower.AddComponent<CharacterJoint>();
    joint.connectedBody = upper.GetComponent<RigidBody>();
    // Half the capsule's height up from the lower bone's centre: 4 + 0.5 = 4.5, which is also the
    // bottom of the upper bone.
    joint.anchor = Vector3(0, 0.5f, 0);
    joint.axis = Vector3(0, 1, 0);
    joint.swingAxis = Vector3(1, 0, 0);
    joint.lowTwistLimit = -10;
    joint.highTwistLimit = 10;
    joint.swing1Limit = 20;
    joint.swing2Limit = 20;
    // The joint has to be built while the bones are in line, before the bend below, because this
    // is the pose the limits must stay relative to.
    StepOnce(tw);
    ASSERT_TRUE(joint.IsBuilt());

    const Quaternion bent = Euler(Vector3(0, 0, 60));
    const Vector3 anchor(0, 4.5f, 0);
    // Turns the bone about the joint's point instead of its own centre: the offset (0, -0.5, 0)
    // becomes about (0.43, -0.25, 0), so the centre goes to (0.43, 4.25, 0) and the anchor end
    // stays at 4.5.
    lower.GetTransform().SetPositionAndRotation(anchor + bent * Vector3(0, -0.5f, 0), bent);
    StepOnce(tw);
    lower.GetComponent<CapsuleCollider>()->SetEnabled(false);
    lower.GetComponent<CapsuleCollider>()->SetEnabled(true);
    // Freed 60 degrees from rest with a limit of 20, so the joint has to pull the bone back. Had
    // the rebuild taken the bent pose as rest, it would stay at least 40 degrees aside and miss
    // the bound of 25.
    lower.GetComponent<RigidBody>()->SetKinematic(false);
    StepOnce(tw, 150);
    const float angle = Angle(lower.GetTransform().Up(), upper.GetTransform().Up());
    EXPECT_LT(angle, 25.0f) << "the joint's rest pose is the straight one it was made in";
    EXPECT_NEAR(glm::distance(lower.GetTransform().TransformPoint(Vector3(0, 0.5f, 0)), anchor), 0, 0.02f);
}

namespace {

// Keeps twisting a bone hanging from a fixed one about their common axis; returns where the
// joint holds it, in degrees about world +Y.
float TwistStop(float low, float high, float spinDegreesPerSecond) {
    TestWorld tw;
    SceneObject& upper = tw.Create("Upper");
    upper.GetTransform().SetPosition(Vector3(0, 5, 0));
    auto& fixed = upper.AddComponent<RigidBody>();
    fixed.SetKinematic(true);
    upper.AddComponent<CapsuleCollider>().SetRadius(0.1f);
    SceneObject& lower = tw.Create("Lower");
    lower.GetTransform().SetPosition(Vector3(0, 3.5f, 0));
    auto& rb = lower.AddComponent<RigidBody>();
    rb.SetUseGravity(false);
    lower.AddComponent<CapsuleCollider>().SetRadius(0.1f);
    auto& joint = lower.AddComponent<CharacterJoint>();
    joint.connectedBody = &fixed;
    joint.anchor = Vector3(0, 1, 0);
    joint.axis = Vector3(0, 1, 0);
    joint.lowTwistLimit = low;
    joint.highTwistLimit = high;
    // Tight swing limits keep the two bones nearly in line, so the heading of the lower one is a
    // fair measure of its twist.
    joint.swing1Limit = joint.swing2Limit = 5;
    for (int i = 0; i < 100; ++i) {
        // Set anew before each step, because the joint takes the spin away once it reaches a stop.
        // Unhindered, 90 degrees a second would turn it 180 degrees in these 2 seconds, past the
        // limits used below.
        rb.SetAngularVelocity(Vector3(0, spinDegreesPerSecond, 0));
        StepOnce(tw);
    }
    const Vector3 f = lower.GetTransform().Forward();
    return std::atan2(f.x, f.z) * kRad2Deg;
}

}  // namespace

TEST(PhysicsRagdoll, TwistStopsAtItsLowAndHighLimits) {
    // The uneven ranges matter: with -30..30 alone, swapped or mirrored limits would give the same
    // stops. For -40..10 the positive spin must end near 10 and the negative one near -40.
    const struct {
        float low, high;
    } cases[] = {{0, 60}, {-40, 10}, {-30, 30}};
    for (const auto& c : cases) {
        EXPECT_NEAR(TwistStop(c.low, c.high, 90), c.high, 2.0f) << c.low << ".." << c.high;
        EXPECT_NEAR(TwistStop(c.low, c.high, -90), c.low, 2.0f) << c.low << ".." << c.high;
    }
}

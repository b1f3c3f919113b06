// Bad input never breaks the world: it is logged naming the object, ignored or clamped, and the
// simulation keeps stepping with finite values. Also: templates reach every physics field.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "engine/core/log.h"
#include "physics_test_util.h"

using namespace physics_test;

namespace {
// Usable inside the captureless lambdas below because they are constants at namespace scope; the
// table stores those lambdas as plain function pointers.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
}  // namespace

TEST(PhysicsBadInput, NonFiniteValuesAreLoggedAndIgnored) {
    TestWorld tw;
    Ground(tw);
    SceneObject& crate = Box(tw, "Crate", Vector3(0, 2, 0), Vector3(1));
    RigidBody& rb = *crate.GetComponent<RigidBody>();
    StepOnce(tw, 3);
    // Taken while the crate is already falling, so the later comparison would also catch a
    // rejected call that reset the velocity to zero.
    const Vector3 v = rb.Velocity();
    const struct {
        const char* label;
        void (*act)(RigidBody&);
        const char* fragment;
    } cases[] = {
        {"velocity", [](RigidBody& b) { b.SetVelocity(Vector3(kNaN, 0, 0)); }, "velocity"},
        {"angular velocity", [](RigidBody& b) { b.SetAngularVelocity(Vector3(0, kInf, 0)); }, "angular velocity"},
        {"force", [](RigidBody& b) { b.AddForce(Vector3(0, kInf, 0), ForceMode::Impulse); }, "force"},
        {"force position", [](RigidBody& b) { b.AddForceAtPosition(Vector3(1, 0, 0), Vector3(kNaN)); }, "force position"},
        {"torque", [](RigidBody& b) { b.AddTorque(Vector3(kNaN)); }, "torque"},
        {"explosion", [](RigidBody& b) { b.AddExplosionForce(kNaN, Vector3(0), 5); }, "explosion"},
        {"position", [](RigidBody& b) { b.SetPosition(Vector3(0, kNaN, 0)); }, "position"},
        {"move", [](RigidBody& b) { b.MovePosition(Vector3(kInf, 0, 0)); }, "MovePosition"},
        {"rotation", [](RigidBody& b) { b.MoveRotation(Quaternion(kNaN, 0, 0, 0)); }, "MoveRotation"},
        {"mass", [](RigidBody& b) { b.SetMass(-3); }, "mass -3"},
        {"mass zero", [](RigidBody& b) { b.SetMass(0); }, "mass 0"},
        {"drag", [](RigidBody& b) { b.SetDrag(kNaN); }, "drag"},
    };
    // A new LogCapture for each case keeps the counts apart: every bad call must give exactly one
    // error, with the object's name and the offending value in it.
    for (const auto& c : cases) {
        LogCapture log;
        c.act(rb);
        EXPECT_TRUE(log.Contains("Crate")) << c.label;
        EXPECT_TRUE(log.Contains(c.fragment)) << c.label;
        EXPECT_EQ(log.Count(LogType::Error), 1) << c.label;
    }
    // No step has run since v was read, so gravity has not changed it and exact equality is right.
    // The mass is likewise still 1 after both rejected values.
    EXPECT_EQ(rb.Velocity(), v);
    EXPECT_EQ(rb.Mass(), 1.0f);
    // Stepping on shows that nothing bad was stored for later: a pending NaN force would surface
    // here. At rest the unit box has its centre half its height above the ground, at 0.5.
    StepOnce(tw, 100);
    EXPECT_TRUE(IsFinite(rb.Position()));
    EXPECT_NEAR(rb.Position().y, 0.5f, 0.02f);
}

TEST(PhysicsBadInput, BrokenTransformKeepsTheLastGoodPose) {
    TestWorld tw;
    SceneObject& ball = Sphere(tw, "Ball", Vector3(1, 5, 0), 0.5f);
    SceneObject& zone = Box(tw, "Zone", Vector3(0), Vector3(1), Motion::Static, true);
    StepOnce(tw, 2);
    const Vector3 before = ball.GetComponent<RigidBody>()->Position();
    LogCapture log;
    // Written through the transform, past the checks in the RigidBody setters, so physics meets
    // the value only when it next reads the transform. The zone takes the same route with a static
    // trigger.
    ball.GetTransform().SetPosition(Vector3(kNaN, 0, 0));
    zone.GetTransform().SetPosition(Vector3(0, kInf, 0));
    StepOnce(tw, 3);
    EXPECT_TRUE(log.Contains("Ball"));
    EXPECT_TRUE(log.Contains("Zone"));
    const Vector3 after = ball.GetComponent<RigidBody>()->Position();
    EXPECT_TRUE(IsFinite(after));
    // Only the broken pose is dropped. The body keeps its x and its motion, so y goes on falling
    // from the last good position.
    EXPECT_NEAR(after.x, before.x, 1e-4f);
    EXPECT_LT(after.y, before.y) << "it keeps falling from where physics had it";
    // Good poses are taken again.
    ball.GetTransform().SetPosition(Vector3(3, 3, 3));
    // One step is enough for physics to take the new pose, which shows that an earlier bad pose
    // does not block later ones.
    StepOnce(tw);
    EXPECT_NEAR(ball.GetComponent<RigidBody>()->Position().x, 3, 1e-3f);
}

TEST(PhysicsBadInput, BadSizesAndMassesSetFromCodeAreClampedAndNamed) {
    // Templates with such values are refused when they load (tests/engine/assets); values set by
    // code meet the same limits here, with the object named.
    TestWorld tw;
    LogCapture log;
    // The capsule sits on a child, so its messages must give the path "Odd/Pill" and not just the
    // name of the root.
    SceneObject* o = tw.Spawn(R"({"name": "Odd", "components": [ {"type": "RigidBody", "mass": 3}, {"type": "BoxCollider"} ],
      "children": [ {"name": "Pill", "components": [ {"type": "CapsuleCollider"} ]} ]})");
    ASSERT_NE(o, nullptr);
    auto* capsule = o->GetTransform().Find("Pill")->Object().GetComponent<CapsuleCollider>();
    o->GetComponent<RigidBody>()->SetMass(-2);
    o->GetComponent<RigidBody>()->SetDrag(-1);
    // Two different repairs in one call: x of 0 is raised to a small positive size, while y of -2
    // is read as 2, giving a half extent of 1.
    o->GetComponent<BoxCollider>()->SetSize(Vector3(0, -2, 1));
    capsule->SetRadius(0);
    capsule->SetHeight(-1);
    StepOnce(tw);
    // Messages have the form "object: component field value" and quote the value that was asked
    // for, not the one used instead.
    EXPECT_TRUE(log.Contains("Odd: RigidBody mass -2"));
    EXPECT_TRUE(log.Contains("Odd: RigidBody drag -1"));
    EXPECT_TRUE(log.Contains("Odd: BoxCollider size.x 0"));
    EXPECT_TRUE(log.Contains("Odd/Pill: CapsuleCollider radius 0"));
    // Mass differs from the sizes: there is no nearest sensible value for -2, so the setter keeps
    // the 3 from the template.
    EXPECT_EQ(o->GetComponent<RigidBody>()->Mass(), 3.0f) << "a mass that cannot be keeps the one before";
    const ColliderShape box = o->GetComponent<BoxCollider>()->WorldShape();
    EXPECT_GT(box.halfExtents.x, 0);
    EXPECT_FLOAT_EQ(box.halfExtents.y, 1.0f);  // a negative size is taken as its length
    // With both radius and height out of range, the shape still needs a positive radius and a half
    // height that is not negative.
    const ColliderShape pill = capsule->WorldShape();
    EXPECT_GT(pill.radius, 0);
    EXPECT_GE(pill.halfHeight, 0);
    StepOnce(tw, 20);
    EXPECT_TRUE(IsFinite(o->GetTransform().Position()));
}

TEST(PhysicsBadInput, JointToAMissingBodyIsLoggedOnceAndIgnored) {
    TestWorld tw;
    LogCapture log;
    SceneObject* o = tw.Spawn(R"({"name": "Arm", "components": [
        {"type": "RigidBody"}, {"type": "SphereCollider"}, {"type": "CharacterJoint"} ]})");
    ASSERT_NE(o, nullptr);
    // Five steps but a single error: the missing body is reported once, not on every step.
    StepOnce(tw, 5);
    EXPECT_TRUE(log.Contains("Arm: CharacterJoint ignored: its connected body is missing"));
    EXPECT_EQ(log.Count(LogType::Error), 1);
    EXPECT_FALSE(o->GetComponent<CharacterJoint>()->IsBuilt());
    // The template gives no position, so the arm starts at the origin and any fall takes y below
    // 0.
    EXPECT_LT(o->GetTransform().Position().y, 0) << "the body simply falls";

    // Connected later: the joint builds; the connected body destroyed: it is released, logged once.
    SceneObject& anchor = Sphere(tw, "Anchor", Vector3(0, 5, 0), 0.2f, Motion::Kinematic);
    o->GetComponent<CharacterJoint>()->connectedBody = anchor.GetComponent<RigidBody>();
    // Refresh comes after the assignment so that the joint looks at connectedBody again; the
    // earlier attempt had already been given up as ignored.
    o->GetComponent<CharacterJoint>()->Refresh();
    StepOnce(tw);
    EXPECT_TRUE(o->GetComponent<CharacterJoint>()->IsBuilt());
    // The joint must let go of a body that is destroyed under it, and the steps that follow must
    // run without it.
    tw.World().Destroy(&anchor);
    StepOnce(tw, 3);
    EXPECT_FALSE(o->GetComponent<CharacterJoint>()->IsBuilt());
    // The same capture spans the whole test: one error for the missing body at the start and one
    // for the destroyed anchor.
    EXPECT_EQ(log.Count(LogType::Error), 2);
}

TEST(PhysicsBadInput, QueriesRejectNonFiniteInput) {
    TestWorld tw;
    Box(tw, "Wall", Vector3(0), Vector3(1), Motion::Static);
    auto& physics = tw.World().Get<PhysicsWorld>();
    LogCapture log;
    RaycastHit hit;
    EXPECT_FALSE(physics.Raycast(Vector3(kNaN), Vector3(1, 0, 0), hit));
    // Cleared first, so the null check at the end shows that a rejected query writes nothing into
    // the caller's array.
    Collider* out[4] = {};
    EXPECT_EQ(physics.OverlapSphereNonAlloc(Vector3(0), kNaN, out), 0);
    EXPECT_EQ(physics.OverlapSphereNonAlloc(Vector3(0), -1, out), 0);
    // One error for each of the three rejected calls. A negative radius is refused like a NaN one,
    // although it is finite.
    EXPECT_EQ(log.Count(LogType::Error), 3);
    EXPECT_EQ(out[0], nullptr);
}

TEST(PhysicsTemplates, EveryPhysicsFieldReachesItsComponent) {
    TestWorld tw;
    // The numbers differ from field to field, so a value read into the wrong field would show. The
    // Y rotation is left out on purpose among the freeze flags and must stay free while X and Z
    // are frozen.
    SceneObject* o = tw.Spawn(R"({"name": "Bullet", "components": [
        {"type": "RigidBody", "mass": 0.2, "drag": 0.5, "angularDrag": 0.1, "useGravity": false, "isKinematic": false,
         "continuousCollision": true, "freezePositionY": true, "freezeRotationX": true, "freezeRotationZ": true},
        {"type": "SphereCollider", "radius": 0.1, "center": [0, 0.2, 0], "isTrigger": true},
        {"type": "BoxCollider", "size": [1, 2, 3]} ]})");
    ASSERT_NE(o, nullptr);
    const RigidBody& rb = *o->GetComponent<RigidBody>();
    EXPECT_FLOAT_EQ(rb.Mass(), 0.2f);
    EXPECT_FLOAT_EQ(rb.Drag(), 0.5f);
    EXPECT_FLOAT_EQ(rb.AngularDrag(), 0.1f);
    EXPECT_FALSE(rb.UseGravity());
    EXPECT_TRUE(rb.ContinuousCollision());
    EXPECT_TRUE(rb.FreezeRotationX() && !rb.FreezeRotationY() && rb.FreezeRotationZ());
    const auto& sphere = *o->GetComponent<SphereCollider>();
    EXPECT_TRUE(sphere.IsTrigger());
    EXPECT_EQ(sphere.Center(), Vector3(0, 0.2f, 0));
    // A collider on the same object as a RigidBody attaches to that body; the address is compared,
    // not the contents.
    EXPECT_EQ(sphere.AttachedRigidbody(), &rb);
    EXPECT_EQ(o->GetComponent<BoxCollider>()->Size(), Vector3(1, 2, 3));

    // An unknown direction makes the parse fail with an error result. The message must name the
    // field so that the author of a template can find it.
    auto bad = tw.World().GetAssets().Parse(R"({"name": "X", "components": [{"type": "CapsuleCollider", "direction": "W"}]})",
                                            "bad.json");
    ASSERT_FALSE(bad.Ok());
    EXPECT_NE(bad.Error().find("direction"), std::string::npos) << bad.Error();
}

TEST(PhysicsBadInput, ValuesTooLargeForASaneBodyAreClampedOnceAndNothingNonFiniteComesOut) {
    // Each value is finite, but would overflow the solver's floats: Bullet would return NaN or
    // freeze the body. Set from code (a template with them is refused at load), each is clamped
    // with one message naming the object and the field. A clamped giant reaches far into the
    // ground and endless drag holds a body where it is, so only the others must come to rest.
    const struct {
        // Each row spawns a crate from its component list, then calls set on it. An empty message
        // skips the log checks, as in the drag row, whose values come from the template itself.
        const char* what;
        const char* components;
        std::function<void(SceneObject&)> set;
        const char* message;
        // In the center row this also shows what happens to the offset: a box whose collider is
        // shifted up by c rests with its body at 0.5 - c, so a height near 0.5 means that next to
        // nothing of the 1e30 is left.
        bool restsOnGround;
    } cases[] = {
        {"mass", R"({"type": "RigidBody"}, {"type": "BoxCollider"})",
         [](SceneObject& o) { o.GetComponent<RigidBody>()->SetMass(1e30f); }, "Crate: RigidBody mass 1e+30", true},
        {"size", R"({"type": "RigidBody"}, {"type": "BoxCollider"})",
         [](SceneObject& o) { o.GetComponent<BoxCollider>()->SetSize(Vector3(1, 1e30f, 1)); }, "Crate: BoxCollider size.y", false},
        {"radius", R"({"type": "RigidBody"}, {"type": "SphereCollider"})",
         [](SceneObject& o) { o.GetComponent<SphereCollider>()->SetRadius(1e30f); }, "Crate: SphereCollider radius", false},
        {"capsule", R"({"type": "RigidBody"}, {"type": "CapsuleCollider", "radius": 0.5})",
         [](SceneObject& o) { o.GetComponent<CapsuleCollider>()->SetHeight(1e30f); }, "Crate: CapsuleCollider height", false},
        {"center", R"({"type": "RigidBody"}, {"type": "BoxCollider"})",
         [](SceneObject& o) { o.GetComponent<BoxCollider>()->SetCenter(Vector3(0, 1e30f, 0)); }, "Crate: BoxCollider center", true},
        {"drag", R"({"type": "RigidBody", "drag": 1e30, "angularDrag": 1e30}, {"type": "BoxCollider"})",
         [](SceneObject&) {}, "", false},
    };
    // Every case gets its own world and log, so one giant shape cannot disturb the next case or
    // add to its error count.
    for (const auto& c : cases) {
        TestWorld tw;
        Ground(tw);
        LogCapture log;
        SceneObject* o = tw.Spawn(std::string(R"({"name": "Crate", "position": [0, 3, 0], "components": [)") + c.components + "]}");
        ASSERT_NE(o, nullptr) << c.what;
        // Runs before the first step, so the simulation never sees the crate with its original
        // values.
        c.set(*o);
        // Many steps with exactly one error expected: the clamp must be reported when it happens
        // and not repeated while the value stays in place.
        StepOnce(tw, 120);
        const RigidBody& rb = *o->GetComponent<RigidBody>();
        EXPECT_TRUE(IsFinite(rb.Position()) && IsFinite(rb.Velocity()) && IsFinite(rb.AngularVelocity())) << c.what;
        EXPECT_TRUE(IsFinite(o->GetTransform().Position())) << c.what;
        if (c.restsOnGround) { EXPECT_NEAR(rb.Position().y, 0.5f, 0.05f) << c.what << ": it does not rest on the ground"; }
        if (*c.message) {
            EXPECT_TRUE(log.Contains(c.message)) << c.what;
            EXPECT_EQ(log.Count(LogType::Error), 1) << c.what << ": " << (log.Lines().empty() ? "" : log.Lines()[0].text);
        }
        // The limit has to act before the solver does. A non-finite message here would mean that
        // the large value got through and was caught only in the results.
        EXPECT_FALSE(log.Contains("non-finite")) << c.what;
    }
    // A scale beyond a float is refused when the template loads.
    TestWorld tw;
    // 1e39 is an ordinary double but lies above the largest float, about 3.4e38, so it would
    // become infinity once stored as a float.
    auto bad = tw.World().GetAssets().Parse(R"({"name": "X", "scale": [1e39, 1, 1]})", "scale.json");
    ASSERT_FALSE(bad.Ok());
    // Compared in full, since the text is what a template author works from: file, path to the
    // element, allowed range and the value found.
    EXPECT_EQ(bad.Error(), "scale.json: scale[0]: expected a number from -3.4e38 to 3.4e38, got 1e+39");
}

TEST(PhysicsBadInput, PosesAndScalesTooLargeForPhysicsAreRefusedLikeNonFiniteOnes) {
    TestWorld tw;
    Ground(tw);
    SceneObject& ball = Sphere(tw, "Ball", Vector3(1, 5, 0), 0.5f);
    SceneObject& giant = Box(tw, "Giant", Vector3(5, 3, 0), Vector3(1));
    StepOnce(tw, 2);
    LogCapture log;
    // Both values are finite, so a check for NaN and infinity alone would accept them; it takes a
    // limit on magnitude to refuse them.
    ball.GetTransform().SetPosition(Vector3(1e30f, 0, 0));
    giant.GetTransform().SetLocalScale(Vector3(1e30f));
    StepOnce(tw, 120);
    EXPECT_TRUE(log.Contains("Ball"));
    EXPECT_TRUE(log.Contains("Giant"));
    // The wording must differ from that for NaN or infinity, because the pose is finite and the
    // message would mislead.
    EXPECT_FALSE(log.Contains("non-finite pose"));
    for (SceneObject* o : {&ball, &giant}) {
        const RigidBody& rb = *o->GetComponent<RigidBody>();
        EXPECT_TRUE(IsFinite(rb.Position()) && IsFinite(rb.Velocity()) && IsFinite(rb.AngularVelocity())) << o->Name();
        // The objects started at x 1 and 5. A bound of 1e6 leaves room for them to be pushed
        // about, yet fails if the 1e30 position was taken over.
        EXPECT_LT(std::fabs(rb.Position().x), 1e6f) << o->Name();
    }
}

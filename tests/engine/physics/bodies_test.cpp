// Bodies: forces and their modes, explosion fall-off, contact impulses, kinematic motion and
// switching, teleports.

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "alloc_counter.h"
#include "physics_test_util.h"

using namespace physics_test;

namespace {

// A floating sphere (no gravity) of mass 2 at the origin.
RigidBody& Floating(TestWorld& tw, const Vector3& at = Vector3(0), float radius = 0.5f) {
    // The mass of 2 is the divisor behind the expected speeds in the tests below. The object
    // belongs to the world in `tw`, so the returned reference must not outlive it.
    SceneObject& o = Sphere(tw, "Ball", at, radius, Motion::Dynamic, false, 2.0f);
    auto& rb = *o.GetComponent<RigidBody>();
    rb.SetUseGravity(false);
    return rb;
}

}  // namespace

TEST(PhysicsBodies, ForceModesChangeVelocityAsDocumented) {
    // `dt` has to equal the project's fixed step, which is what `StepOnce` advances by. The four
    // modes then give 0.1, 0.2, 5 and 10: only Force and Impulse divide by mass, only Force and
    // Acceleration scale with the step.
    const float dt = 0.02f, mass = 2.0f;
    const struct {
        ForceMode mode;
        float expectedDv;  // for a push of 10 along x
    } cases[] = {
        {ForceMode::Force, 10 * dt / mass},
        {ForceMode::Acceleration, 10 * dt},
        {ForceMode::Impulse, 10 / mass},
        {ForceMode::VelocityChange, 10},
    };
    for (const auto& c : cases) {
        // A fresh world per case keeps the velocity from one mode out of the next.
        TestWorld tw;
        RigidBody& rb = Floating(tw);
        rb.AddForce(Vector3(10, 0, 0), c.mode);
        StepOnce(tw);
        EXPECT_NEAR(rb.Velocity().x, c.expectedDv, 1e-4f) << int(c.mode);
        EXPECT_NEAR(rb.Velocity().y, 0, 1e-6f);
        // Forces act on one step only.
        StepOnce(tw);
        // Had the push stayed queued, the Force case would read 0.2 here instead of 0.1.
        EXPECT_NEAR(rb.Velocity().x, c.expectedDv, 1e-4f) << int(c.mode);
    }
}

TEST(PhysicsBodies, ForceAtAnOffCentrePointAlsoTurnsTheBody) {
    TestWorld tw;
    RigidBody& rb = Floating(tw);
    // The impulse of 4 on mass 2 gives 2 along z wherever it is applied. The lever of 0.5 along x
    // adds a turning impulse of -2 about y, hence the absolute value in the check below.
    rb.AddForceAtPosition(Vector3(0, 0, 4), Vector3(0.5f, 0, 0), ForceMode::Impulse);
    StepOnce(tw);
    EXPECT_NEAR(rb.Velocity().z, 2.0f, 1e-4f);
    EXPECT_GT(std::fabs(rb.AngularVelocity().y), 1.0f);
}

TEST(PhysicsBodies, ExplosionFallsOffLinearlyWithTheDistanceToTheNearestSurface) {
    const float force = 100, radius = 10, r = 0.5f, mass = 2, dt = 0.02f;
    // Distances from the centre to the sphere's surface.
    for (float d : {0.0f, 1.0f, 2.5f, 5.0f, 7.5f, 9.0f, 9.9f, 10.5f, 30.0f}) {
        TestWorld tw;
        // Shifting the centre by `r` puts the nearest surface point exactly `d` from the
        // explosion. Measuring to the centre instead would give too weak a push.
        RigidBody& rb = Floating(tw, Vector3(d + r, 0, 0), r);
        rb.AddExplosionForce(force, Vector3(0, 0, 0), radius);
        StepOnce(tw);
        // The default mode acts as a force over one step, hence `dt / mass`. At d = 2.5 this is
        // 100 * 0.75 * 0.02 / 2 = 0.75; beyond the radius it is zero rather than negative.
        const float expected = d > radius ? 0.0f : force * (1 - d / radius) * dt / mass;
        const Vector3 v = rb.Velocity();
        // The tolerance is one percent, plus a small constant so that the cases expecting zero
        // still have some room.
        EXPECT_NEAR(glm::length(v), expected, 0.01f * expected + 1e-6f) << d;
        if (expected > 0) {
            EXPECT_GT(v.x, 0) << "pushed away from the centre, d = " << d;
        }
    }
}

TEST(PhysicsBodies, ExplosionInsideAColliderGivesTheFullForceAndRadiusZeroToo) {
    TestWorld tw;
    RigidBody& inside = Floating(tw, Vector3(0, 0, 0));
    RigidBody& far = Floating(tw, Vector3(100, 0, 0));
    // The centre lies 0.1 from the middle of a sphere of radius 0.5, so the distance to the
    // collider counts as zero and the whole impulse arrives: 100 / 2 = 50.
    inside.AddExplosionForce(100, Vector3(0.1f, 0, 0), 5, 0, ForceMode::Impulse);
    // A radius of zero turns the fall-off off, so even 100 units away the speed is 50.
    far.AddExplosionForce(100, Vector3(0, 0, 0), 0, 0, ForceMode::Impulse);
    StepOnce(tw);
    EXPECT_NEAR(glm::length(inside.Velocity()), 50, 0.5f);
    EXPECT_NEAR(glm::length(far.Velocity()), 50, 0.5f);
    // The upward modifier lowers the centre: things fly up as well.
    TestWorld tw2;
    RigidBody& side = Floating(tw2, Vector3(3, 0, 0));
    // With the centre lowered by 2, the line from (0, -2, 0) to the body at (3, 0, 0) rises 2 for
    // every 3 across. That slope of about 0.67 clears the 0.5 checked below.
    side.AddExplosionForce(100, Vector3(0, 0, 0), 10, 2, ForceMode::Impulse);
    StepOnce(tw2);
    EXPECT_GT(side.Velocity().y, 0.5f * side.Velocity().x);
}

TEST(PhysicsBodies, RestingBoxCollisionImpulseIsWeightTimesStep) {
    TestWorld tw;
    SceneObject& ground = Ground(tw);
    SceneObject& box = Box(tw, "Box", Vector3(0, 0.6f, 0), Vector3(1), Motion::Dynamic, false, 3.0f);
    auto& boxLog = box.AddComponent<ContactLog>();
    auto& groundLog = ground.AddComponent<ContactLog>();
    StepOnce(tw, 60);  // lands and settles, well before it may fall asleep
    // To hold the box still, the ground must cancel what gravity adds in a step: 3 * 9.81 * 0.02,
    // about 0.589.
    const float expected = 3.0f * 9.81f * 0.02f;
    // This must stop the test on failure, because the unsigned `size() - 10` below would wrap
    // around with fewer entries.
    ASSERT_GE(boxLog.entries.size(), 10u);
    // Only the last ten entries are compared; the earlier ones include the landing, whose impulses
    // also stop the fall.
    for (size_t i = boxLog.entries.size() - 10; i < boxLog.entries.size(); ++i) {
        const auto& e = boxLog.entries[i];
        ASSERT_EQ(e.what, "CollisionStay");
        EXPECT_NEAR(e.impulse.y, expected, 0.02f * expected);
        EXPECT_NEAR(e.impulse.x, 0, 0.01f * expected);
        EXPECT_GE(e.contacts, 1);
        EXPECT_NEAR(e.firstNormal.y, 1, 1e-3f);  // from the ground towards the box
    }
    // The ground feels the opposite impulse.
    EXPECT_NEAR(groundLog.entries.back().impulse.y, -expected, 0.02f * expected);
    // The normal is given from the listener's side, so the same contact points down for the ground
    // and up for the box.
    EXPECT_NEAR(groundLog.entries.back().firstNormal.y, -1, 1e-3f);
}

TEST(PhysicsBodies, KinematicFollowsItsTransformAndPushesWhatItMeets) {
    TestWorld tw;
    SceneObject& pusher = Box(tw, "Pusher", Vector3(-2, 0, 0), Vector3(1), Motion::Kinematic);
    RigidBody& box = *Box(tw, "Box", Vector3(0, 0, 0), Vector3(1)).GetComponent<RigidBody>();
    box.SetUseGravity(false);
    for (int i = 0; i < 20; ++i) {
        // The velocity is derived from the distance moved per step, 0.1 / 0.02 = 5, so the
        // transform has to move before each step.
        pusher.GetTransform().Translate(Vector3(0.1f, 0, 0));  // 5 units per second
        StepOnce(tw);
    }
    EXPECT_NEAR(pusher.GetComponent<RigidBody>()->Velocity().x, 5.0f, 1e-3f);
    EXPECT_NEAR(pusher.GetComponent<RigidBody>()->Position().x, 0, 1e-4f);
    EXPECT_GT(box.Velocity().x, 4.0f);
    // The pusher ends at x = 0 with its face at 0.5, so a box just touching it has its centre at
    // 1.0. The bound leaves 0.1 for solver slack.
    EXPECT_GT(box.Position().x, 0.9f);  // pushed ahead, never overlapped
}

// A kinematic body with no collider of its own (an animated bone, say) gets its velocities
// worked out only when something reads them: they must be what a body with a collider gets for
// the same moves, whenever they are read, and reading them must change nothing.
TEST(PhysicsBodies, KinematicBodyWithoutCollidersHasTheVelocitiesOfItsMoves) {
    TestWorld tw;
    SceneObject& solid = Box(tw, "Solid", Vector3(1, 2, 3), Vector3(1), Motion::Kinematic);
    SceneObject& bare = tw.Create("Bare");
    bare.GetTransform().SetPosition(Vector3(1, 2, 3));
    bare.AddComponent<RigidBody>().SetKinematic(true);
    const RigidBody& a = *solid.GetComponent<RigidBody>();
    const RigidBody& b = *bare.GetComponent<RigidBody>();
    // Moves and turns, steps without a move, a teleport; read after some steps only.
    const struct {
        Vector3 move;
        float turn;  // degrees about (1, 2, 0.5)
        bool teleport, read;
    } steps[] = {
        {{0.1f, 0, 0}, 3, false, true},   {{0.1f, 0.02f, 0}, 5, false, false}, {{0, 0, 0}, 0, false, true},
        {{0, 0, 0}, 0, false, true},      {{-0.3f, 0, 0.1f}, 40, false, false}, {{0, 0, 0}, 0, false, false},
        {{2, 0, 0}, 0, true, true},       {{0.05f, 0.05f, 0}, -7, false, true}, {{0, 0, 0}, 1, false, false},
    };
    int i = 0;
    for (const auto& s : steps) {
        for (SceneObject* o : {&solid, &bare}) {
            Transform& t = o->GetTransform();
            if (s.teleport) {
                o->GetComponent<RigidBody>()->SetPosition(t.Position() + s.move);
            } else {
                t.SetPosition(t.Position() + s.move);
                t.SetRotation(AngleAxis(s.turn, glm::normalize(Vector3(1, 2, 0.5f))) * t.Rotation());
            }
        }
        StepOnce(tw);
        if (s.read) {
            EXPECT_EQ(b.Velocity(), a.Velocity()) << "step " << i;
            EXPECT_EQ(b.AngularVelocity(), a.AngularVelocity()) << "step " << i;
            EXPECT_EQ(b.GetPointVelocity(Vector3(3, 0, 1)), a.GetPointVelocity(Vector3(3, 0, 1))) << "step " << i;
        }
        ++i;
    }
    EXPECT_GT(glm::length(a.AngularVelocity()), 10.0f);  // the last step's turn shows
}

TEST(PhysicsBodies, ReadingAColliderlessAnchorsVelocityChangesNothingForWhatHangsOnIt) {
    // The same swinging anchor and hanging capsule twice; the anchor's velocity is read after
    // every step in one world only. The joint is solved with the anchor's velocities in both.
    auto run = [](bool read) {
        TestWorld tw;
        SceneObject& anchor = tw.Create("Anchor");
        anchor.GetTransform().SetPosition(Vector3(0, 5, 0));
        RigidBody& fixed = anchor.AddComponent<RigidBody>();
        fixed.SetKinematic(true);
        SceneObject& bob = tw.Create("Bob");
        bob.GetTransform().SetPosition(Vector3(0, 3.5f, 0));
        RigidBody& rb = bob.AddComponent<RigidBody>();
        bob.AddComponent<CapsuleCollider>().SetRadius(0.1f);
        auto& joint = bob.AddComponent<CharacterJoint>();
        joint.connectedBody = &fixed;
        joint.anchor = Vector3(0, 1.5f, 0);
        joint.axis = Vector3(0, 1, 0);
        for (int i = 0; i < 60; ++i) {
            anchor.GetTransform().SetPosition(Vector3(std::sin(0.2f * float(i)), 5, 0));
            anchor.GetTransform().SetRotation(AngleAxis(10.0f * float(i), Vector3(0, 0, 1)));
            StepOnce(tw);
            if (read) (void)fixed.Velocity();
        }
        return std::make_pair(rb.Position(), rb.Velocity());
    };
    const auto quiet = run(false);
    const auto read = run(true);
    EXPECT_EQ(read.first, quiet.first);
    EXPECT_EQ(read.second, quiet.second);
    EXPECT_GT(glm::length(quiet.second), 0.5f);  // the bob is swung about
}

TEST(PhysicsBodies, KinematicTeleportDoesNotLaunchWhatItLandsOn) {
    TestWorld tw;
    Ground(tw);
    RigidBody& crate = *Box(tw, "Crate", Vector3(0, 0.5f, 0), Vector3(1)).GetComponent<RigidBody>();
    RigidBody& mover = *Box(tw, "Mover", Vector3(30, 0.5f, 0), Vector3(1), Motion::Kinematic).GetComponent<RigidBody>();
    StepOnce(tw, 5);
    // The mover now spans x from 0.3 to 1.3 and the crate reaches 0.5, so they overlap by 0.2.
    // Unlike a move through the transform, `SetPosition` must leave no velocity behind.
    mover.SetPosition(Vector3(0.8f, 0.5f, 0));  // lands overlapping the crate
    StepOnce(tw, 3);
    EXPECT_NEAR(mover.Velocity().x, 0, 1e-4f);
    // The crate may still be pushed out of the overlap, so its speed is bounded rather than
    // expected to be zero.
    EXPECT_LT(glm::length(crate.Velocity()), 8.0f) << "a 30-unit teleport must not become 1500 units per second";
}

TEST(PhysicsBodies, MovePositionReachesTheTargetInOneStep) {
    for (Motion m : {Motion::Kinematic, Motion::Dynamic}) {
        TestWorld tw;
        SceneObject& o = Box(tw, "Body", Vector3(0), Vector3(1), m);
        RigidBody& rb = *o.GetComponent<RigidBody>();
        rb.SetUseGravity(false);
        // Both calls only record a target; the step carries it out, for dynamic bodies as well as
        // kinematic ones.
        rb.MovePosition(Vector3(1, 2, 3));
        rb.MoveRotation(Euler(Vector3(0, 90, 0)));
        EXPECT_EQ(o.GetTransform().Position(), Vector3(0)) << "nothing moves before the step";
        StepOnce(tw);
        EXPECT_NEAR(glm::distance(o.GetTransform().Position(), Vector3(1, 2, 3)), 0, 1e-4f) << int(m);
        EXPECT_NEAR(Angle(o.GetTransform().Rotation(), Euler(Vector3(0, 90, 0))), 0, 0.05f) << int(m);
    }
}

TEST(PhysicsBodies, SwitchingKinematicAtRunTime) {
    TestWorld tw;
    SceneObject& o = Box(tw, "Body", Vector3(0, 10, 0), Vector3(1));
    RigidBody& rb = *o.GetComponent<RigidBody>();
    StepOnce(tw, 20);
    const float fallen = o.GetTransform().Position().y;
    EXPECT_LT(fallen, 9.5f);
    rb.SetKinematic(true);
    StepOnce(tw, 20);
    EXPECT_FLOAT_EQ(o.GetTransform().Position().y, fallen);
    // Moved by its transform while kinematic, then freed: it starts from there, at rest.
    o.GetTransform().SetPosition(Vector3(0, 20, 0));
    // The body takes up the new height in this step. A jump of about 11 units in 0.02 seconds must
    // not survive as velocity once the body is freed.
    StepOnce(tw);
    rb.SetKinematic(false);
    EXPECT_NEAR(glm::length(rb.Velocity()), 0, 1e-6f);
    StepOnce(tw);
    // Velocity is updated before position, so the first step already falls 9.81 * 0.02 * 0.02,
    // about 0.004.
    EXPECT_NEAR(o.GetTransform().Position().y, 20 - 9.81f * 0.02f * 0.02f, 1e-3f);
}

TEST(PhysicsBodies, FrozenAxesAndGravitySwitch) {
    TestWorld tw;
    RigidBody& rb = *Box(tw, "Body", Vector3(0, 5, 0), Vector3(1)).GetComponent<RigidBody>();
    rb.SetFreezePosition(false, true, false);
    rb.SetFreezeRotation(true, false, true);
    // The offset along x turns the body about y, which is free; the offset along y would turn it
    // about x, which is frozen. Gravity stays on, so the frozen height is tested against it too.
    rb.AddForceAtPosition(Vector3(0, 0, 10), Vector3(0.5f, 0.5f, 0), ForceMode::Impulse);
    StepOnce(tw, 10);
    EXPECT_FLOAT_EQ(rb.Position().y, 5.0f);
    EXPECT_NEAR(rb.AngularVelocity().x, 0, 1e-5f);
    EXPECT_NEAR(rb.AngularVelocity().z, 0, 1e-5f);
    EXPECT_GT(std::fabs(rb.AngularVelocity().y), 1.0f);
    EXPECT_GT(rb.Velocity().z, 1.0f);
}

TEST(PhysicsBodies, DynamicBodyWritesItsPoseBackAndGameTeleportsAreKept) {
    TestWorld tw;
    SceneObject& o = Box(tw, "Body", Vector3(0, 5, 0), Vector3(1));
    RigidBody& rb = *o.GetComponent<RigidBody>();
    rb.SetVelocity(Vector3(1, 0, 0));
    StepOnce(tw, 10);
    EXPECT_GT(o.GetTransform().Position().x, 0.15f);
    const Vector3 v = rb.Velocity();
    o.GetTransform().SetPosition(Vector3(7, 7, 7));  // game code moves it
    StepOnce(tw);
    // One ordinary step from the new place: x moves on by 0.02, and y falls with the old speed
    // plus one step of gravity.
    EXPECT_NEAR(glm::distance(rb.Position(), Vector3(7 + v.x * 0.02f, 7 + (v.y - 9.81f * 0.02f) * 0.02f, 7)), 0, 2e-3f);
    EXPECT_NEAR(rb.Velocity().x, v.x, 1e-4f);  // a teleport keeps the velocity
}

TEST(PhysicsBodies, SleepingBodiesBelowAMovingBodyStayWherePhysicsHasThem) {
    // A moving chain A > B with C asleep below B and D asleep right below A: the write-back of A
    // and B would carry C and D off with them.
    TestWorld tw;
    RigidBody& a = Floating(tw, Vector3(0, 0, 0));
    RigidBody& b = Floating(tw, Vector3(2, 0, 0));
    RigidBody& c = Floating(tw, Vector3(4, 0, 0));
    RigidBody& d = Floating(tw, Vector3(0, 3, 0));
    b.GetTransform().SetParent(&a.GetTransform());
    c.GetTransform().SetParent(&b.GetTransform());
    d.GetTransform().SetParent(&a.GetTransform());
    StepOnce(tw);
    c.Sleep();
    d.Sleep();
    a.SetVelocity(Vector3(1, 0, 0));
    b.SetVelocity(Vector3(0, 1, 0));
    StepOnce(tw, 10);
    EXPECT_GT(a.Position().x, 0.15f);
    EXPECT_GT(b.Position().y, 0.15f);
    for (RigidBody* r : {&a, &b, &c, &d}) {
        EXPECT_LT(glm::distance(r->GetTransform().Position(), r->Position()), 1e-4f) << r->Object().Name();
    }
    EXPECT_LT(glm::distance(c.Position(), Vector3(4, 0, 0)), 1e-4f);
    EXPECT_LT(glm::distance(d.Position(), Vector3(0, 3, 0)), 1e-4f);
}

TEST(PhysicsBodies, SleepingBodiesStayPutUntilPushed) {
    for (bool pushBeforeFirstStep : {true, false}) {
        TestWorld tw;
        RigidBody& rb = *Box(tw, "Crate", Vector3(0, 5, 0), Vector3(1)).GetComponent<RigidBody>();
        rb.Sleep();  // hanging in the air, asleep
        // A push must wake the body both before its first step and after it has slept through
        // some, hence the two runs.
        if (pushBeforeFirstStep) rb.AddForce(Vector3(1, 0, 0), ForceMode::VelocityChange);
        StepOnce(tw, 10);
        if (!pushBeforeFirstStep) {
            EXPECT_TRUE(rb.IsSleeping());
            EXPECT_FLOAT_EQ(rb.Position().y, 5.0f);
            rb.AddForce(Vector3(1, 0, 0), ForceMode::VelocityChange);
            StepOnce(tw, 10);
        }
        EXPECT_FALSE(rb.IsSleeping()) << pushBeforeFirstStep;
        EXPECT_GT(rb.Position().x, 0.15f) << pushBeforeFirstStep;
        // Once awake it falls again, so gravity has resumed along with the push.
        EXPECT_LT(rb.Position().y, 5.0f) << pushBeforeFirstStep;
    }
}

TEST(Bodies, APileFallingOntoTheGroundDoesNotAllocateOnceInTheWorld) {
    // Forty-eight boxes fall onto the ground and onto each other: the ground touches many of
    // them, the islands grow and merge, pairs come and go. None of it may allocate once the
    // bodies are in the world (every list has room reserved when the world is made).
    TestWorld tw;
    Box(tw, "Ground", {0, -0.5f, 0}, {40, 1, 40}, Motion::Static);
    std::vector<SceneObject*> boxes;
    for (int i = 0; i < 48; ++i) {
        // Six columns of eight boxes, 0.1 apart in x and 0.2 in y. Box 47 starts at (2.5, 9, 0.6).
        boxes.push_back(&Box(tw, "Box" + std::to_string(i),
                             {float(i % 6) * 1.1f - 3, 0.6f + float(i / 6) * 1.2f, float(i % 3) * 0.3f}, {1, 1, 1}));
    }
    // This step brings the bodies into the world, so its allocations must come before the counter
    // is created.
    tw.Step(1);
    if (!testing_support::kCountingAllocations) GTEST_SKIP() << "allocations are not counted in this build";
    testing_support::CountAllocations count;
    tw.Step(240);
    EXPECT_EQ(count.Count(), 0u);
    int onGround = 0;
    // A centre within 0.05 of half a box's height means the box lies flat on the ground; the six
    // expected match the bottom layer.
    for (SceneObject* b : boxes) onGround += std::abs(b->GetTransform().Position().y - 0.5f) < 0.05f;
    EXPECT_GE(onGround, 6) << "the pile was meant to land";
}

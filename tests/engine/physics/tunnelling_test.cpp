// Fast bodies never pass through thin things and report the contact in the step they reach it:
// the fist (kinematic, moved by MovePosition at 40 units per second) and a bullet (dynamic,
// continuous, 60 units per second) against a 0.2-thick box, a capsule enemy and a wall piece.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "physics_test_util.h"

using namespace physics_test;

namespace {

enum class Obstacle { ThinBox, Enemy, WallPiece };

const char* Name(Obstacle o) {
    switch (o) {
        case Obstacle::ThinBox: return "thin static box";
        case Obstacle::Enemy: return "capsule enemy";
        case Obstacle::WallPiece: return "wall piece";
    }
    return "?";
}

// The obstacle's near face is at x = -0.1 (all are 0.2 thick along x at their narrowest).
SceneObject& MakeObstacle(TestWorld& tw, Obstacle kind) {
    if (kind == Obstacle::ThinBox) return Box(tw, "Obstacle", Vector3(0, 1, 0), Vector3(0.2f, 2, 2), Motion::Static);
    if (kind == Obstacle::WallPiece) {
        SceneObject& piece = Box(tw, "Obstacle", Vector3(0, 1, 0), Vector3(0.2f, 0.5f, 0.5f), Motion::Dynamic, false, 5);
        piece.GetComponent<RigidBody>()->SetUseGravity(false);
        return piece;
    }
    SceneObject& enemy = tw.Create("Obstacle");
    enemy.GetTransform().SetPosition(Vector3(0, 1, 0));
    auto& rb = enemy.AddComponent<RigidBody>();
    rb.SetMass(70);
    rb.SetUseGravity(false);
    rb.SetFreezeRotation(true, false, true);
    auto& capsule = enemy.AddComponent<CapsuleCollider>();
    capsule.SetRadius(0.1f);  // as thin as the box: the hardest case
    capsule.SetHeight(1.8f);
    return enemy;
}

// Step (counted from 1) in which a body whose leading surface starts at `lead0` and advances
// `perStep` reaches the face at x = -0.1.
int ReachStep(float lead0, float perStep) { return int(std::ceil((-0.1f - lead0) / perStep - 1e-4f)); }

}  // namespace

TEST(PhysicsTunnelling, FistMovedAtFortyUnitsPerSecondReportsWhatItReaches) {
    const float perStep = 40.0f * 0.02f;  // 0.8: twice the fist's width
    for (Obstacle kind : {Obstacle::ThinBox, Obstacle::Enemy, Obstacle::WallPiece}) {
        TestWorld tw;
        SceneObject& obstacle = MakeObstacle(tw, kind);
        // The fist: a kinematic continuous body with a trigger sphere and a solid sphere.
        SceneObject& fist = tw.Create("Fist");
        const float start = -2.82f;  // step 3 ends at -0.42 (0.12 short), step 4 at 0.38 (past it)
        fist.GetTransform().SetPosition(Vector3(start, 1, 0));
        auto& rb = fist.AddComponent<RigidBody>();
        rb.SetKinematic(true);
        rb.SetContinuousCollision(true);
        fist.AddComponent<SphereCollider>().SetRadius(0.2f);
        SceneObject& knuckles = tw.Create("Knuckles", &fist.GetTransform());
        auto& trigger = knuckles.AddComponent<SphereCollider>();
        trigger.SetRadius(0.2f);
        trigger.SetTrigger(true);
        auto& log = obstacle.AddComponent<ContactLog>();
        const int64_t first = tw.World().Get<PhysicsWorld>().StepCount();
        float x = start;
        for (int i = 0; i < 6; ++i) {
            x += perStep;
            rb.MovePosition(Vector3(x, 1, 0));
            StepOnce(tw);
        }
        const int expected = ReachStep(start + 0.2f, perStep);
        ASSERT_EQ(expected, 4) << "the scene is laid out so that the fist jumps over the obstacle in step 4";
        EXPECT_EQ(log.FirstStep("TriggerEnter") - first, expected) << Name(kind);
        if (kind != Obstacle::ThinBox) {
            // Dynamic obstacles are also struck by the solid sphere (a static box is not: the
            // fist is kinematic), and pushed ahead of it rather than passed through.
            EXPECT_EQ(log.FirstStep("CollisionEnter") - first, expected) << Name(kind);
            EXPECT_GT(obstacle.GetTransform().Position().x, fist.GetTransform().Position().x) << Name(kind);
        }
    }
}

TEST(PhysicsTunnelling, BulletAtSixtyUnitsPerSecondStopsAtWhatItReaches) {
    const float perStep = 60.0f * 0.02f;  // 1.2: six times the bullet's width
    for (Obstacle kind : {Obstacle::ThinBox, Obstacle::Enemy, Obstacle::WallPiece}) {
        TestWorld tw;
        SceneObject& obstacle = MakeObstacle(tw, kind);
        const float start = -4.1f;  // step 3 ends at -0.5 (0.3 short), step 4 would end at 0.7 (past it)
        SceneObject& bullet = Sphere(tw, "Bullet", Vector3(start, 1, 0), 0.1f, Motion::Dynamic, false, 0.05f);
        auto& rb = *bullet.GetComponent<RigidBody>();
        rb.SetUseGravity(false);
        rb.SetContinuousCollision(true);
        rb.SetVelocity(Vector3(60, 0, 0));
        auto& log = obstacle.AddComponent<ContactLog>();
        auto& bulletLog = bullet.AddComponent<ContactLog>();
        const int64_t first = tw.World().Get<PhysicsWorld>().StepCount();
        StepOnce(tw, 6);
        const int expected = ReachStep(start + 0.1f, perStep);
        ASSERT_EQ(expected, 4);
        EXPECT_EQ(log.FirstStep("CollisionEnter") - first, expected) << Name(kind);
        EXPECT_EQ(bulletLog.FirstStep("CollisionEnter") - first, expected) << Name(kind);
        EXPECT_LT(bullet.GetTransform().Position().x, obstacle.GetTransform().Position().x) << Name(kind);
    }
}

TEST(PhysicsTunnelling, BulletFlyingThroughATriggerInOneStepIsSeenByIt) {
    TestWorld tw;
    SceneObject& zone = Box(tw, "Zone", Vector3(0, 1, 0), Vector3(0.3f, 2, 2), Motion::Static, true);
    SceneObject& bullet = Sphere(tw, "Bullet", Vector3(-0.7f, 1, 0), 0.1f, Motion::Dynamic, false, 0.05f);
    auto& rb = *bullet.GetComponent<RigidBody>();
    rb.SetUseGravity(false);
    rb.SetContinuousCollision(true);
    rb.SetVelocity(Vector3(60, 0, 0));  // from -0.7 to 0.5 in one step: over the whole zone
    auto& log = zone.AddComponent<ContactLog>();
    StepOnce(tw, 3);
    EXPECT_EQ(log.With("Bullet"), (std::vector<std::string>{"TriggerEnter", "TriggerExit"}));
}

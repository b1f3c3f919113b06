// The runner: its range, its curve towards the player, and its stop when knocked out.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/animator.h"
#include "game/enemies/enemy_fixture.h"
#include "game/enemies/enemy_run.h"

using Game::Enemies::EnemyRun;

// The runner stays where it spawned and the range is moved instead: it is set to the measured
// distance, or to the next float below it, which leaves the runner beyond its range by the
// smallest step a float allows. A strict comparison would fail the first case.
TEST(EnemyRun, RangeIncludesItsBoundary) {
    for (const bool inside : {true, false}) {
        SCOPED_TRACE(inside ? "exactly at the range" : "just beyond it");
        EnemyLevel l({{"runner", {0, 0, 20}}});
        ASSERT_TRUE(l.Loaded());
        EnemyRun* run = l.EnemyAs<EnemyRun>(0);
        const float d = glm::distance(run->GetTransform().Position(), l.f.Player()->GetTransform().Position());
        run->distanceToPlayer = inside ? d : std::nextafter(d, 0.0f);
        run->StartGame();  // the runner alone; the player stands still
        // One physics step is enough for the decision; more steps would let the runner move and
        // change the distance under test.
        l.f.World().World().FixedStep();
        EXPECT_EQ(run->IsRun(), inside);
        EXPECT_EQ(run->animator->GetBool("isRun"), inside);
    }
}

TEST(EnemyRun, FacingAwayItRunsOffAlongACurveThatTurnsAtItsTurningSpeed) {
    EnemyLevel l({{"runner", {0, 0, 20}, 0}});  // facing away from the player
    ASSERT_TRUE(l.Loaded());
    EnemyRun* run = l.EnemyAs<EnemyRun>(0);
    run->speed = 3;
    run->rotateLerp = 90;
    // Wide enough that the runner stays within its range while it first runs away from the player.
    run->distanceToPlayer = 100;
    run->StartGame();
    const engine::Vector3 start = run->GetTransform().Position();
    l.f.World().StepSeconds(1.0);
    const engine::Vector3 forward = run->GetTransform().Forward();
    EXPECT_NEAR(engine::Angle(forward, engine::Vector3(0, 0, 1)), 90, 3) << "a quarter turn in a second";
    // Set before each step; the ground's friction takes a little off during the step.
    EXPECT_NEAR(engine::Magnitude(run->rigidbody->Velocity()), 3, 0.15f);
    EXPECT_NEAR(run->rigidbody->Velocity().y, 0, 1e-3f) << "the whole velocity is set, upright";
    const engine::Vector3 at = run->GetTransform().Position();
    // At 3 units a second and 90 degrees a second the path is an arc of radius 3 / (π/2), about
    // 1.9, so both offsets come near 1.9 after the quarter turn.
    EXPECT_GT(at.z, start.z + 0.5f) << "it first ran away";
    EXPECT_GT(std::abs(at.x - start.x), 0.5f) << "along a curve";
    l.f.World().StepSeconds(2.0);
    // A z of -0.95 allows about 18 degrees off straight back, since the player lies slightly to
    // one side after the curve.
    EXPECT_LT(run->GetTransform().Forward().z, -0.95f) << "then it heads for the player";
}

TEST(EnemyRun, InTheAirItKeepsNoVerticalVelocityOfItsOwn) {
    EnemyLevel l({{"runner", {0, 0, 20}}});
    ASSERT_TRUE(l.Loaded());
    EnemyRun* run = l.EnemyAs<EnemyRun>(0);
    run->speed = 3;
    run->distanceToPlayer = 100;
    run->StartGame();
    l.f.World().World().FixedStep();
    ASSERT_TRUE(run->IsRun());
    // Thrown up and falling fast, high above the ground.
    run->rigidbody->SetPosition(engine::Vector3(0, 8, 20));
    run->rigidbody->SetVelocity(engine::Vector3(0, -6, 3));
    l.f.World().World().FixedStep();
    const engine::Vector3 v = run->rigidbody->Velocity();
    // Its velocity is set whole each step: what is left is one step of gravity, not the fall.
    EXPECT_GT(v.y, -0.5f);
    EXPECT_LE(v.y, 0.0f);
    EXPECT_NEAR(std::hypot(v.x, v.z), 3, 0.05f);
}

TEST(EnemyRun, KnockedOutItStopsRunningAtOnce) {
    EnemyLevel l({{"runner", {0, 0, 20}}});
    ASSERT_TRUE(l.Loaded());
    EnemyRun* run = l.EnemyAs<EnemyRun>(0);
    run->distanceToPlayer = 100;
    run->StartGame();
    l.f.World().StepSeconds(0.3);
    ASSERT_TRUE(run->IsRun());
    ASSERT_TRUE(run->animator->GetBool("isRun"));
    run->TriggerRagdollEnemy();
    // No step runs between the knock-out and these checks, so the call itself has to clear both
    // the run state and the animator's flag.
    EXPECT_FALSE(run->IsRun());
    EXPECT_FALSE(run->animator->GetBool("isRun"));
    const engine::Vector3 at = run->GetTransform().Position();
    l.f.World().StepSeconds(0.5);
    EXPECT_NEAR(glm::distance(at, run->GetTransform().Position()), 0, 1e-3f) << "its living body stays where it fell";
}

// The gunner: its aim point, its range, its aiming and fire delays, its firing cone, and that a
// knock-out stops it.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "game/props/bullet.h"

#include "game/enemies/enemy_fixture.h"
#include "game/enemies/enemy_gun.h"
#include "services/dynamic_objects/i_dynamic_objects.h"
#include "services/timer/timer.h"
#include "services/utils/set_utils.h"

using Game::Enemies::EnemyGun;

// The meeting time t solves |player + forward * 2t - muzzle| = 10t. Here that is 25 + (10 - 2t)^2
// = 100t^2, or 96t^2 + 40t - 125 = 0, whose positive root is about 0.9516. The player has then run
// 2t = 1.9032 along z.
TEST(EnemyGun, AimsWhereABulletFiredNowMeetsTheRunningPlayer) {
    const engine::Vector3 muzzle(5, 0, 10), player(0, 0, 0), forward(0, 0, 1);
    const engine::Vector3 p = EnemyGun::GetPointIntersection(muzzle, 10, player, 2, forward);
    EXPECT_NEAR(p.x, 0, 1e-5f);
    EXPECT_NEAR(p.y, 0, 1e-5f);
    EXPECT_NEAR(p.z, 1.9032f, 1e-3f);
    // The player starts at z = 0 and runs at 2 units per second, so dividing the distance run by 2
    // gives back the time.
    const float t = p.z / 2;
    EXPECT_NEAR(t, 0.9516f, 1e-3f);
    EXPECT_NEAR(glm::distance(muzzle, p), 10 * t, 1e-3f) << "the bullet covers its speed times t";

    // No meeting point: the player's own position.
    const engine::Vector3 behind(5, 0, -10);
    // Equal speeds give the player's own position whether the muzzle is ahead or behind. In the
    // last row the equation becomes 1.75t^2 + 52t + 185.25 = 0, whose roots are both negative, so
    // the bullet never catches up.
    const struct {
        const char* name;
        engine::Vector3 from;
        float bullet, runner;
    } none[] = {
        {"a standing player", muzzle, 10, 0},
        {"equal speeds", muzzle, 2, 2},
        {"equal speeds from behind", behind, 2, 2},
        {"a slower bullet after a player running away", behind, 1.5f, 2},
    };
    for (const auto& c : none) {
        SCOPED_TRACE(c.name);
        const engine::Vector3 at(1, 0.5f, 3);
        // The comparison is exact because the position has to come back unchanged. It lies off the
        // origin, so a zero vector could not pass for it.
        EXPECT_EQ(EnemyGun::GetPointIntersection(c.from, c.bullet, at, c.runner, forward), at);
    }
    // A slower bullet still meets a player who runs towards it: the meeting point lies ahead.
    const engine::Vector3 ahead = EnemyGun::GetPointIntersection(muzzle, 1.5f, player, 2, forward);
    // The equation is now 1.75t^2 - 40t + 125 = 0, with positive roots near 3.74 and 19.1 seconds.
    // The two checks below hold for any true meeting point ahead of the player.
    const float slowT = ahead.z / 2;
    EXPECT_GT(slowT, 0);
    EXPECT_NEAR(glm::distance(muzzle, ahead), 1.5f * slowT, 1e-3f);
}

namespace {

// A gunner on a test level, firing the real bullet at a character who neither fails nor collapses
// (its bullet trigger is off; bullets vanish on its body). Shots are counted as they appear.
struct GunLevel : EnemyLevel {
    // The gunner is placed first, so it is enemy 0 and the entries of `others` start at index 1.
    // `gun` is null when enemy 0 is not an EnemyGun, so tests assert Loaded() before they use it.
    explicit GunLevel(engine::Vector3 at, float yaw = 180, const std::vector<EnemyAt>& others = {})
        : EnemyLevel(With(at, yaw, others)) {
        gun = EnemyAs<EnemyGun>(0);
        f.Player()->IsImmortal = true;
        f.Player()->GetTransform().Find("BodyTrigger")->Object().GetComponent<engine::Collider>()->SetEnabled(false);
    }
    // Takes `others` by value, so the gunner can be put in front of the list without touching the
    // caller's vector.
    static std::vector<EnemyAt> With(engine::Vector3 at, float yaw, std::vector<EnemyAt> others) {
        others.insert(others.begin(), EnemyAt{"gunner", at, yaw});
        return others;
    }
    /// Steps one frame and notes the bullets that appeared.
    void Step() {
        // Bullets are noticed only here, so a test that counts them has to advance through Step,
        // Run or RunUntil rather than step the world directly. An absent group means no bullets
        // and leaves the count as it was.
        f.World().Step(1);
        auto group = f.Service<Services::DynamicObjects::IDynamicObjects>().GetObjects("Bullet");
        if (!group) return;
        for (engine::SceneObject* b : *group) {
            // insert reports true only for an id not met before, so a bullet in flight over many
            // frames counts once and `last` changes only when a new one appears.
            if (seen.insert(b->InstanceId()).second) last = b;
        }
    }
    void Run(double seconds) {
        // Measured in unscaled time, so a changed time scale does not alter how long the run
        // lasts. The small margin in the loop keeps rounding in the summed frame times from adding
        // an extra frame.
        const double end = f.World().Time().unscaledTime + seconds;
        while (f.World().Time().unscaledTime + 1e-9 < end) Step();
    }
    // The condition is tested before the first step, so one that already holds costs no frame. It
    // is asked again at the end, so success on the last frame counts, and running out of time
    // returns false instead of looping on.
    template <class F> bool RunUntil(F&& done, double seconds) {
        const double end = f.World().Time().unscaledTime + seconds;
        while (!done() && f.World().Time().unscaledTime < end) Step();
        return done();
    }
    // Counts the bullets seen since the level was built, including those that have vanished.
    int Bullets() const { return int(seen.size()); }

    EnemyGun* gun = nullptr;
    std::set<uint64_t> seen;
    // Tests false once the bullet it refers to is destroyed, which lets a test ask whether the
    // latest bullet still exists.
    engine::Ref<engine::SceneObject> last;
};

}  // namespace

TEST(EnemyGun, RangeIncludesItsBoundary) {
    for (const bool inside : {true, false}) {
        SCOPED_TRACE(inside ? "exactly at the range" : "just beyond it");
        GunLevel l({0, 0, 20});
        ASSERT_TRUE(l.Loaded());
        const float d = glm::distance(l.gun->GetTransform().Position(), l.f.Player()->GetTransform().Position());
        // nextafter gives the largest float below d, so in the second case the player is outside
        // the range by the smallest possible step. Only a comparison that includes equality passes
        // both cases.
        l.gun->distanceToPlayer = inside ? d : std::nextafter(d, 0.0f);
        l.gun->StartGame();  // the gunner alone; the player stands still
        l.Step();
        EXPECT_EQ(l.gun->IsShooting(), inside);
        EXPECT_EQ(l.gun->TimerAiming()->IsWork(), inside);
    }
}

TEST(EnemyGun, ItFiresOnlyWhenTheLineOfItsShotLiesWithinItsCone) {
    // Straight down the player's path the line from the meeting point back to the muzzle is
    // under a degree off the player's heading (the muzzle sits a little to the side): a cone of
    // a degree takes it, a cone of none does not.
    const struct {
        float side, maxAngle;
        bool fires;
    } cases[] = {{0, 0, false}, {0, 1, true}, {0, 45, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.side << " beside the path, a cone of " << c.maxAngle);
        GunLevel l({c.side, 0, 40});
        ASSERT_TRUE(l.Loaded());
        l.gun->maxAngle = c.maxAngle;
        l.gun->TimerAiming()->SetTime(0.2f);
        l.gun->TimerFire()->SetTime(0.3f);
        l.gun->distanceToPlayer = 100;
        StartPlay(l.f);
        l.Run(1.0);
        EXPECT_EQ(l.Bullets() > 0, c.fires) << l.Bullets() << " bullets";
    }
}

// The times are set before play starts, so the first aiming period already uses them. They give a
// first shot after 1 second and a second one half a second later.
TEST(EnemyGun, FirstShotAfterTheAimingDelayThenOneEveryFireDelay) {
    GunLevel l({0, 0, 40});
    ASSERT_TRUE(l.Loaded());
    l.gun->TimerAiming()->SetTime(1.0f);
    l.gun->TimerFire()->SetTime(0.5f);
    l.gun->distanceToPlayer = 100;
    StartPlay(l.f);
    ASSERT_TRUE(l.gun->IsPlay());
    const double start = l.f.World().Time().time;
    ASSERT_TRUE(l.RunUntil([&] { return l.Bullets() == 1; }, 2.0));
    EXPECT_NEAR(l.f.World().Time().time - start, 1.0, 0.03) << "the first shot waits for the aim";
    const double first = l.f.World().Time().time;
    // The bullet leaves the muzzle level, at its speed, for where the player will be.
    const engine::Vector3 aim = EnemyGun::GetPointIntersection(l.gun->muzzle->Position(), l.gun->bulletVelocity,
                                                               l.f.Player()->GetTransform().Position(),
                                                               l.f.Player()->Velocity(), {0, 0, 1});
    // The aim and the muzzle are read at the first shot but compared with the second bullet. The
    // limits leave room for that half second: a dot product of 0.99 allows about 8 degrees.
    const engine::Vector3 muzzleAt = l.gun->muzzle->Position();
    ASSERT_TRUE(l.RunUntil([&] { return l.Bullets() == 2; }, 2.0));
    EXPECT_NEAR(l.f.World().Time().time - first, 0.5, 0.03);
    ASSERT_TRUE(l.last);
    EXPECT_NEAR(glm::distance(l.last->GetTransform().Position(), muzzleAt), 0, 0.3f);
    l.Run(0.05);  // its velocity is set at the next physics step
    ASSERT_TRUE(l.last);
    const engine::Vector3 v = l.last->GetComponent<engine::RigidBody>()->Velocity();
    EXPECT_NEAR(v.y, 0, 1e-4f);
    EXPECT_NEAR(engine::Magnitude(v), l.gun->bulletVelocity, 1e-3f);
    // The bullet flies level, so the height is removed from the wanted direction before the two
    // are compared.
    EXPECT_GT(glm::dot(engine::Normalized(v), engine::Normalized(SetUtils::Vector3SetY(aim - muzzleAt, 0))), 0.99f);
    EXPECT_LT(l.gun->GetTransform().Forward().z, -0.9f) << "facing the oncoming player";
    // Out of range the cycle stops; back in range the aiming delay starts again.
    l.gun->distanceToPlayer = 1;
    l.Step();
    EXPECT_FALSE(l.gun->IsShooting());
    const int before = l.Bullets();
    l.gun->distanceToPlayer = 100;
    // 0.9 seconds fall short of the 1 second aiming delay. With the 0.2 below, 1.1 seconds have
    // passed: enough for one shot, but less than the 1.5 at which a second would follow.
    l.Run(0.9);
    EXPECT_EQ(l.Bullets(), before) << "re-entering the range waits for the aiming delay again";
    l.Run(0.2);
    EXPECT_EQ(l.Bullets(), before + 1);
}

TEST(EnemyGun, TurnsAtItsTurningSpeed) {
    GunLevel l({0, 0, 30}, 0);  // facing away from the player
    ASSERT_TRUE(l.Loaded());
    l.gun->rotateLerp = 90;
    l.gun->distanceToPlayer = 100;
    // An aiming time of 10 seconds outlasts the 2.5 seconds of this test, so no shot interferes
    // with the turn.
    l.gun->TimerAiming()->SetTime(10);
    const engine::Quaternion before = l.gun->GetTransform().Rotation();
    l.gun->StartGame();
    l.Run(1.0);
    EXPECT_NEAR(engine::Angle(before, l.gun->GetTransform().Rotation()), 90, 2);
    // After 2.5 seconds at 90 degrees per second the gunner could have turned 225 degrees, but
    // only 180 are needed. It must stop at the wanted facing rather than turn past it.
    l.Run(1.5);
    EXPECT_LT(l.gun->GetTransform().Forward().z, -0.99f) << "it lands on the wanted facing";
}

TEST(EnemyGun, BehindThePlayerItAimsButFiresNothingWhileItsFireTimerKeepsRestarting) {
    GunLevel l({0, 0, -6});
    ASSERT_TRUE(l.Loaded());
    l.gun->TimerAiming()->SetTime(0.2f);
    l.gun->TimerFire()->SetTime(0.3f);
    l.gun->distanceToPlayer = 100;
    StartPlay(l.f);
    int restarts = 0;
    bool wasWorking = false;
    for (int i = 0; i < 240; ++i) {
        l.Step();
        const bool working = l.gun->TimerFire()->IsWork();
        // Adds 1 only in a frame where the timer works and did not in the frame before, so a long
        // run of the timer counts once. Its very first start is counted too.
        restarts += working && !wasWorking;
        wasWorking = working;
    }
    EXPECT_EQ(l.Bullets(), 0);
    EXPECT_GE(restarts, 4) << "each attempt restarts the fire timer";
}

// The knock-out comes halfway through the 1 second aim. Shooting and play must end within the call
// itself, before another frame runs, and 2 more seconds would be ample for the shot that must not
// come.
TEST(EnemyGun, KnockedOutWhileAimingItNeverFires) {
    GunLevel l({0, 0, 40});
    ASSERT_TRUE(l.Loaded());
    l.gun->TimerAiming()->SetTime(1.0f);
    l.gun->distanceToPlayer = 100;
    StartPlay(l.f);
    l.Run(0.5);
    ASSERT_TRUE(l.gun->IsShooting());
    l.gun->TriggerRagdollEnemy();
    EXPECT_FALSE(l.gun->IsShooting());
    EXPECT_FALSE(l.gun->IsPlay());
    l.Run(2);
    EXPECT_EQ(l.Bullets(), 0);
}

TEST(EnemyGun, ItsBulletKnocksOutAnEnemyInItsWay) {
    GunLevel l({0, 0, 40}, 180, {{"standing", {0, 0, 28}}});
    ASSERT_TRUE(l.Loaded());
    Game::Enemies::EnemyBehaviour* inTheWay = l.Enemy(1);
    l.gun->TimerAiming()->SetTime(0.5f);
    l.gun->distanceToPlayer = 100;
    StartPlay(l.f);
    ASSERT_TRUE(l.RunUntil([&] { return l.Bullets() == 1; }, 1.5));
    ASSERT_TRUE(l.RunUntil([&] { return !inTheWay->IsEnemyAlive(); }, 2.0)) << "the bullet never reached it";
    l.Step();
    EXPECT_FALSE(l.last) << "the bullet vanished on the enemy";
    EXPECT_TRUE(l.gun->IsEnemyAlive());
}

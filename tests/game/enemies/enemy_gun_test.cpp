// The gunner: its aim point, its range, its aiming and fire delays, its firing cone, and that a
// knock-out stops it.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/enemies/enemy_fixture.h"
#include "game/enemies/enemy_gun.h"
#include "services/dynamic_objects/i_dynamic_objects.h"
#include "services/timer/timer.h"

using Game::Enemies::EnemyGun;

TEST(EnemyGun, AimsWhereABulletFiredNowMeetsTheRunningPlayer) {
    const engine::Vector3 muzzle(5, 0, 10), player(0, 0, 0), forward(0, 0, 1);
    const engine::Vector3 p = EnemyGun::GetPointIntersection(muzzle, 10, player, 2, forward);
    EXPECT_NEAR(p.x, 0, 1e-5f);
    EXPECT_NEAR(p.y, 0, 1e-5f);
    EXPECT_NEAR(p.z, 1.9032f, 1e-3f);
    const float t = p.z / 2;
    EXPECT_NEAR(t, 0.9516f, 1e-3f);
    EXPECT_NEAR(glm::distance(muzzle, p), 10 * t, 1e-3f) << "the bullet covers its speed times t";

    // No meeting point: the player's own position.
    const engine::Vector3 behind(5, 0, -10);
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
        EXPECT_EQ(EnemyGun::GetPointIntersection(c.from, c.bullet, at, c.runner, forward), at);
    }
    // A slower bullet still meets a player who runs towards it: the meeting point lies ahead.
    const engine::Vector3 ahead = EnemyGun::GetPointIntersection(muzzle, 1.5f, player, 2, forward);
    const float slowT = ahead.z / 2;
    EXPECT_GT(slowT, 0);
    EXPECT_NEAR(glm::distance(muzzle, ahead), 1.5f * slowT, 1e-3f);
}

namespace {

// A bullet with no behaviour: the gunner's cycle is tested on its own.
const char* kInertBullet = R"({ "name": "InertBullet", "tag": "Bullet" })";

struct GunLevel : EnemyLevel {
    explicit GunLevel(engine::Vector3 at, float yaw = 180) : EnemyLevel({{"gunner", at, yaw}}) {
        gun = EnemyAs<EnemyGun>(0);
        bullet = f.World().Parse(kInertBullet, "inert_bullet.json");
        gun->bulletPrefab = engine::TemplateRef{bullet, "inert_bullet"};
        f.Player()->IsImmortal = true;
    }
    int Bullets() {
        auto group = f.Service<Services::DynamicObjects::IDynamicObjects>().GetObjects("Bullet");
        return group ? int(group->size()) : 0;
    }
    EnemyGun* gun = nullptr;
    std::shared_ptr<const engine::Template> bullet;
};

}  // namespace

TEST(EnemyGun, RangeIncludesItsBoundary) {
    for (const bool inside : {true, false}) {
        SCOPED_TRACE(inside ? "exactly at the range" : "just beyond it");
        GunLevel l({0, 0, 20});
        ASSERT_TRUE(l.Loaded());
        const float d = glm::distance(l.gun->GetTransform().Position(), l.f.Player()->GetTransform().Position());
        l.gun->distanceToPlayer = inside ? d : std::nextafter(d, 0.0f);
        l.gun->StartGame();  // the gunner alone; the player stands still
        l.f.World().Step(1);
        EXPECT_EQ(l.gun->IsShooting(), inside);
        EXPECT_EQ(l.gun->TimerAiming()->IsWork(), inside);
    }
}

TEST(EnemyGun, FirstShotAfterTheAimingDelayThenOneEveryFireDelay) {
    GunLevel l({0, 0, 40});
    ASSERT_TRUE(l.Loaded());
    l.gun->TimerAiming()->SetTime(1.0f);
    l.gun->TimerFire()->SetTime(0.5f);
    l.gun->distanceToPlayer = 100;
    StartPlay(l.f);
    ASSERT_TRUE(l.gun->IsPlay());
    const double start = l.f.World().Time().time;
    ASSERT_TRUE(l.f.RunUntil([&] { return l.Bullets() == 1; }, 2.0));
    EXPECT_NEAR(l.f.World().Time().time - start, 1.0, 0.03) << "the first shot waits for the aim";
    const double first = l.f.World().Time().time;
    ASSERT_TRUE(l.f.RunUntil([&] { return l.Bullets() == 2; }, 2.0));
    EXPECT_NEAR(l.f.World().Time().time - first, 0.5, 0.03);
    // The bullet starts at the muzzle; the gunner has turned towards where the player will be.
    auto group = l.f.Service<Services::DynamicObjects::IDynamicObjects>().GetObjects("Bullet");
    engine::SceneObject* shot = group->back();
    EXPECT_NEAR(glm::distance(shot->GetTransform().Position(), l.gun->muzzle->Position()), 0, 0.05f);
    const engine::Vector3 facing = l.gun->GetTransform().Forward();
    EXPECT_LT(facing.z, -0.9f) << "facing the oncoming player";
    // Out of range the cycle stops; back in range the aiming delay starts again.
    l.gun->distanceToPlayer = 1;
    l.f.World().Step(1);
    EXPECT_FALSE(l.gun->IsShooting());
    const int before = l.Bullets();
    l.gun->distanceToPlayer = 100;
    l.f.World().StepSeconds(0.9);
    EXPECT_EQ(l.Bullets(), before) << "re-entering the range waits for the aiming delay again";
    l.f.World().StepSeconds(0.2);
    EXPECT_EQ(l.Bullets(), before + 1);
}

TEST(EnemyGun, TurnsAtItsTurningSpeed) {
    GunLevel l({0, 0, 30}, 0);  // facing away from the player
    ASSERT_TRUE(l.Loaded());
    l.gun->rotateLerp = 90;
    l.gun->distanceToPlayer = 100;
    l.gun->TimerAiming()->SetTime(10);
    const engine::Quaternion before = l.gun->GetTransform().Rotation();
    l.gun->StartGame();
    l.f.World().StepSeconds(1.0);
    EXPECT_NEAR(engine::Angle(before, l.gun->GetTransform().Rotation()), 90, 2);
    l.f.World().StepSeconds(1.5);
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
        l.f.World().Step(1);
        const bool working = l.gun->TimerFire()->IsWork();
        restarts += working && !wasWorking;
        wasWorking = working;
    }
    EXPECT_EQ(l.Bullets(), 0);
    EXPECT_GE(restarts, 4) << "each attempt restarts the fire timer";
}

TEST(EnemyGun, KnockedOutWhileAimingItNeverFires) {
    GunLevel l({0, 0, 40});
    ASSERT_TRUE(l.Loaded());
    l.gun->TimerAiming()->SetTime(1.0f);
    l.gun->distanceToPlayer = 100;
    StartPlay(l.f);
    l.f.World().StepSeconds(0.5);
    ASSERT_TRUE(l.gun->IsShooting());
    l.gun->TriggerRagdollEnemy();
    EXPECT_FALSE(l.gun->IsShooting());
    EXPECT_FALSE(l.gun->IsPlay());
    l.f.World().StepSeconds(2);
    EXPECT_EQ(l.Bullets(), 0);
}

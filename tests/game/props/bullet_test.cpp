// Bullets on the real game: the three reflections, the one-time speed change and its clamps,
// retargeting towards enemies, and what a bullet does to barrels and enemies it hits.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/physics.h"
#include "game/enemies/enemy_behaviour.h"
#include "game/props/bullet.h"
#include "game/props/default_prop.h"
#include "game/props/explosion_hit_prop.h"
#include "props_fixture.h"

using engine::Vector3;
using Game::Enemies::EnemyBehaviour;
using Game::Props::Bullet;

namespace {

void ExpectDirection(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_EQ(actual.y, 0);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A dynamic body without gravity, to be given a velocity.
std::string Mover(const std::string& position) {
    return R"(, { "name": "Mover", "position": )" + position + R"(, "components": [
        { "type": "RigidBody", "useGravity": false }, { "type": "BoxCollider", "size": [0.5, 0.5, 0.5] } ] })";
}

std::vector<EnemyBehaviour*> Enemies(PropsFixture& f) {
    return f.Level().Object().GetComponentsInChildren<EnemyBehaviour>();
}

// A stand-in for the fist's solid collider at a point of exact coordinates: tagged "Punch", on
// the layer "Arm", on a kinematic body at rest.
const std::string kArmProbe = R"(, { "name": "ArmProbe", "tag": "Punch", "layer": "Arm", "position": [0, 1, 4],
    "components": [ { "type": "RigidBody", "isKinematic": true }, { "type": "SphereCollider", "radius": 0.3 } ] })";
const Vector3 kStruck(0, 1, 4.5f);  // where the struck bullet is: mirrored into +Z

// A bullet at `kStruck` flying at the probe, struck by it.
Bullet* StrikeWithTheArm(PropsFixture& f, bool thresholdsOff = false) {
    auto* bullet = f.Spawn<Bullet>("props/bullet", kStruck);
    if (!bullet) return nullptr;
    if (thresholdsOff) bullet->impulseToPunch = bullet->impulseToHardPunch = -1;
    bullet->Fly(Vector3(0, 0, -1), 10, 10);
    bullet->OnCollisionEnter(CollisionWith(*f.InLevel("ArmProbe")->GetComponent<engine::Collider>(), Vector3(0, 0, 0.001f)));
    return bullet;
}

// Puts an enemy at `offset` from the struck bullet.
void PlaceEnemy(EnemyBehaviour* enemy, const Vector3& offset) { enemy->GetTransform().SetPosition(kStruck + offset); }

}  // namespace

TEST(Bullet, TheArmsTriggerSendsItStraightBackNeverAtAnEnemyAndUnpunched) {
    // An enemy right ahead of the returning bullet's path: a retarget would turn towards it.
    PropsFixture f(Place("enemies/standing", "[1.5, 0, 9]"));
    ASSERT_TRUE(f.ok);
    f.StepSeconds(0.3);
    // The fist swings (its probe holds the reading of a slow swipe).
    f.Arm().SetEnabled(false);
    f.Arm().SetVelocity(Vector3(0.1f, 0, 0));
    const Vector3 fist = f.Find("Fist")->GetTransform().Position();
    // Off the fist's centre by more than its solid sphere reaches, within its trigger.
    auto* bullet = f.Spawn<Bullet>("props/bullet", fist + Vector3(0.5f, 0, 3));
    ASSERT_NE(bullet, nullptr);
    bullet->Fly(Vector3(0, 0, -1), 8, 8);
    for (int i = 0; i < 120 && bullet->VelocityDirection().z < 0; ++i) f.Step(1);
    ExpectDirection(bullet->VelocityDirection(), Vector3(0, 0, 1));
    EXPECT_FALSE(bullet->IsPunched());
    EXPECT_FALSE(bullet->IsHit());
    EXPECT_EQ(bullet->Object().Layer(), f.World().Project().NameToLayer("Prop"));
    // Speed 8 × 0.1 × multiplier 10 is below the clamp, which gives its lowest.
    EXPECT_EQ(bullet->CurrentVelocity(), bullet->velocityReflectClamp.x);
    EXPECT_FALSE(Enemies(f)[0]->IsBullet());
    f.StepSeconds(0.3);
    EXPECT_GT(bullet->GetTransform().Position().z, fist.z + 3);
    EXPECT_EQ(f.Level().State(), Game::Level::GameState::Play);
}

TEST(Bullet, AFistHeldStillOrCarriedAlongLetsItByToTheCharacter) {
    // The fist at rest beside the character, right in the bullet's path: neither its trigger nor
    // its solid body sends the bullet back, which flies on into the character.
    PropsFixture f;
    ASSERT_TRUE(f.ok);
    f.StepSeconds(0.3);
    const Vector3 fist = f.Find("Fist")->GetTransform().Position();
    Vector3 body = f.f.Player()->GetTransform().Position();
    body.y = fist.y;
    // On the line from the character's middle out through the fist, flying back along it.
    const Vector3 out = engine::Normalized(fist - body);
    auto* bullet = f.Spawn<Bullet>("props/bullet", fist + out * 3.0f);
    ASSERT_NE(bullet, nullptr);
    bullet->Fly(-out, 8, 8);
    for (int i = 0; i < 240 && f.Level().State() == Game::Level::GameState::Play; ++i) f.Step(1);
    EXPECT_EQ(f.Level().State(), Game::Level::GameState::Fail);
    EXPECT_FALSE(bullet->IsPunched());
    EXPECT_FALSE(bullet->IsReflect());
}

TEST(Bullet, TheArmsBodyPunchesItWhateverTheImpulseMirrorsItAndAimsItAtTheNearestEnemy) {
    // Both in the cone ahead; the second is nearer.
    PropsFixture f(kArmProbe + Place("enemies/standing", "[-1, 0, 14]") + Place("enemies/standing", "[0.5, 0, 10]"));
    ASSERT_TRUE(f.ok);
    f.StepSeconds(0.3);
    Bullet* bullet = StrikeWithTheArm(f, true);
    ASSERT_NE(bullet, nullptr);
    EXPECT_TRUE(bullet->IsPunched());
    EXPECT_TRUE(bullet->IsHit());
    EXPECT_EQ(bullet->Object().Layer(), f.World().Project().NameToLayer("InactiveProp"));
    std::vector<EnemyBehaviour*> enemies = Enemies(f);
    ASSERT_EQ(enemies.size(), 2u);
    EXPECT_FALSE(enemies[0]->IsBullet());
    EXPECT_TRUE(enemies[1]->IsBullet());
    Vector3 to = enemies[1]->GetTransform().Position() - bullet->GetTransform().Position();
    to.y = 0;
    ExpectDirection(bullet->VelocityDirection(), engine::Normalized(to));
    // It flies there and knocks the enemy out, and vanishes.
    engine::Ref<engine::SceneObject> object = &bullet->Object();
    f.StepSeconds(1.0);
    EXPECT_FALSE(enemies[1]->IsEnemyAlive());
    EXPECT_FALSE(object);
    EXPECT_GE(f.Group("particle"), 1u);
}

TEST(Bullet, RetargetingSkipsEnemiesOutsideTheConeKnockedOutOrAlreadyTargeted) {
    const struct {
        const char* name;
        Vector3 first, second;  // the two enemies' offsets from the struck bullet, in list order
        bool knockOutFirst, targetFirst;
        int expected;  // the enemy aimed at, -1: none (the mirrored direction stays)
    } cases[] = {
        {"equal distances: the later one wins", {-1.5f, -1, 8}, {1.5f, -1, 8}, false, false, 1},
        {"nearer one outside the cone", {5, -1, 2}, {0, -1, 10}, false, false, 1},
        {"nearer one knocked out", {0, -1, 5}, {0, -1, 10}, true, false, 1},
        {"nearer one already targeted", {0, -1, 5}, {0, -1, 10}, false, true, 1},
        {"none ahead", {0, -1, -6}, {-8, -1, 1}, false, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PropsFixture f(kArmProbe + Place("enemies/standing", "[-3, 0, 20]") + Place("enemies/standing", "[3, 0, 20]"));
        ASSERT_TRUE(f.ok);
        f.StepSeconds(0.2);
        std::vector<EnemyBehaviour*> enemies = Enemies(f);
        ASSERT_EQ(enemies.size(), 2u);
        PlaceEnemy(enemies[0], c.first);
        PlaceEnemy(enemies[1], c.second);
        if (c.knockOutFirst) enemies[0]->TriggerRagdollEnemy();
        Bullet* first = nullptr;
        if (c.targetFirst) {
            first = StrikeWithTheArm(f);
            ASSERT_TRUE(enemies[0]->IsBullet());
            first->Fly(Vector3(0.0f), 0, 0);
            first->GetTransform().SetPosition(Vector3(-4, 1, 40));  // alive, out of the way
        }
        Bullet* bullet = StrikeWithTheArm(f);
        ASSERT_NE(bullet, nullptr);
        if (c.expected < 0) {
            ExpectDirection(bullet->VelocityDirection(), Vector3(0, 0, 1));
            EXPECT_FALSE(enemies[0]->IsBullet() || enemies[1]->IsBullet());
            continue;
        }
        const Vector3 to = c.expected == 0 ? c.first : c.second;
        ExpectDirection(bullet->VelocityDirection(), engine::Normalized(Vector3(to.x, 0, to.z)));
        EXPECT_TRUE(enemies[size_t(c.expected)]->IsBullet());
        if (c.expected == 1 && !c.targetFirst) { EXPECT_FALSE(enemies[0]->IsBullet()); }
        if (first) {
            // Once the first bullet is gone its enemy can be chosen again.
            first->SafeDestroy();
            bullet->SafeDestroy();
            f.Step(1);
            EXPECT_FALSE(enemies[0]->IsBullet());
            PlaceEnemy(enemies[0], c.first);
            PlaceEnemy(enemies[1], c.second);
            Bullet* third = StrikeWithTheArm(f);
            ASSERT_NE(third, nullptr);
            ExpectDirection(third->VelocityDirection(), engine::Normalized(Vector3(c.first.x, 0, c.first.z)));
        }
    }
}

TEST(Bullet, OtherBodiesMirrorItAndTheSpeedChangesOnlyOnce) {
    PropsFixture f(R"(, { "name": "Wall", "position": [3, 1, 14], "components": [
        { "type": "BoxCollider", "size": [1, 2, 8] } ] })" + Mover("[-3, 1, 30]"));
    ASSERT_TRUE(f.ok);
    f.StepSeconds(0.2);
    auto* bullet = f.Spawn<Bullet>("props/bullet", Vector3(0, 1, 10));
    ASSERT_NE(bullet, nullptr);
    bullet->Fly(engine::Normalized(Vector3(1, 0, 1)), 8, 8);
    for (int i = 0; i < 240 && bullet->VelocityDirection().x > 0; ++i) f.Step(1);
    ExpectDirection(bullet->VelocityDirection(), engine::Normalized(Vector3(-1, 0, 1)), 1e-3f);
    EXPECT_FALSE(bullet->IsPunched());
    // A static wall has no body: the speed stays, and the one change is spent.
    EXPECT_TRUE(bullet->IsReflect());
    EXPECT_EQ(bullet->CurrentVelocity(), 8);
    // A fast body and a punch by the arm later change its direction, never its speed.
    auto* mover = f.InLevel("Mover")->GetComponent<engine::RigidBody>();
    mover->SetVelocity(Vector3(0, 0, 50));
    bullet->OnCollisionEnter(CollisionWith(*f.InLevel("Mover")->GetComponent<engine::Collider>(), Vector3(0, 0, 1)));
    f.Arm().SetVelocity(Vector3(0, 0, 0.3f));  // a swing
    bullet->OnCollisionEnter(CollisionWith(f.FistSolid(), Vector3(0, 0, 1)));
    EXPECT_TRUE(bullet->IsPunched());
    EXPECT_TRUE(bullet->IsHit());
    EXPECT_EQ(bullet->CurrentVelocity(), 8);
}

TEST(Bullet, TheOneSpeedChangeIsClampedOnBothPaths) {
    // Speed 10 and multiplier 10 (the template's): the product is 100 × the factor.
    const struct {
        bool trigger;
        float factor;  // the fist's travel per frame, or the body's world z velocity
        float speed;
    } cases[] = {
        {false, 0.2f, 20}, {false, 0.01f, 14}, {false, 1, 30}, {false, -1, 14},
        {true, 0.2f, 20}, {true, 0.05f, 14}, {true, 1, 30},
    };
    PropsFixture f(Mover("[-3, 1, 30]"));
    ASSERT_TRUE(f.ok);
    f.Step(2);
    engine::RigidBody& mover = *f.InLevel("Mover")->GetComponent<engine::RigidBody>();
    engine::Collider& moverCollider = *f.InLevel("Mover")->GetComponent<engine::Collider>();
    float z = 8;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.trigger) + " " + std::to_string(c.factor));
        auto* bullet = f.Spawn<Bullet>("props/bullet", Vector3(3, 1, z += 2));
        ASSERT_NE(bullet, nullptr);
        ASSERT_EQ(bullet->reflectMultyplier, 10);
        bullet->Fly(Vector3(0, 0, -1), 10, 10);
        if (c.trigger) {
            f.Arm().SetVelocity(Vector3(c.factor, 0, 0));
            bullet->OnTriggerEnter(f.FistTrigger());
        } else {
            mover.SetVelocity(Vector3(3, 0, c.factor));
            bullet->OnCollisionEnter(CollisionWith(moverCollider, Vector3(0, 0, 1)));
        }
        EXPECT_NEAR(bullet->CurrentVelocity(), c.speed, 1e-4);
    }
}

TEST(Bullet, ABulletSetsOffTheBarrelItHitsAndVanishes) {
    PropsFixture f(Place("props/barrel", "[3, 0.6, 14]"));
    ASSERT_TRUE(f.ok);
    auto* barrel = f.Get<Game::Props::ExplosionHitProp>("Barrel");
    ASSERT_NE(barrel, nullptr);
    engine::Ref<engine::SceneObject> barrelObject = &barrel->Object();
    f.StepSeconds(0.2);
    f.NewSounds();
    auto* bullet = f.Spawn<Bullet>("props/bullet", Vector3(3, 0.6f, 9));
    ASSERT_NE(bullet, nullptr);
    engine::Ref<engine::SceneObject> bulletObject = &bullet->Object();
    bullet->Fly(Vector3(0, 0, 1), 12, 12);
    for (int i = 0; i < 120 && bulletObject; ++i) f.Step(1);
    EXPECT_FALSE(bulletObject);
    f.Step(1);
    EXPECT_FALSE(barrelObject);
    EXPECT_EQ(f.NewSounds(), (std::vector<std::string>{"sounds/ignite.wav", "sounds/explosion.wav"}));
    EXPECT_EQ(f.Group("particle"), 2u);  // the spark and the explosion
}

TEST(Bullet, StraightIntoTheFistItLeavesForwardEvenWhenTriggerAndBodyMeetItInOneStep) {
    for (float speed : {6.0f, 12.0f, 24.0f}) {
        SCOPED_TRACE(speed);
        PropsFixture f;
        ASSERT_TRUE(f.ok);
        f.StepSeconds(0.3);
        // The fist swings at it (its probe holds the reading of a swipe).
        f.Arm().SetEnabled(false);
        f.Arm().SetVelocity(Vector3(0.3f, 0, 0));
        const Vector3 fist = f.Find("Fist")->GetTransform().Position();
        auto* bullet = f.Spawn<Bullet>("props/bullet", fist + Vector3(0, 0, 3));
        ASSERT_NE(bullet, nullptr);
        bullet->Fly(Vector3(0, 0, -1), speed, speed);
        f.StepSeconds(0.8);
        EXPECT_GT(bullet->VelocityDirection().z, 0.9f);
        EXPECT_GT(bullet->GetTransform().Position().z, fist.z + 1);
        EXPECT_EQ(f.Level().State(), Game::Level::GameState::Play);
    }
}

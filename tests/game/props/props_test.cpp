// Props on the real game: the contact rules of crates, barrels and bullets, the shared feedback
// cooldown, and the kill zones that remove props.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/physics.h"
#include "game/death_trigger.h"
#include "game/enemies/enemy_behaviour.h"
#include "game/destroyer.h"
#include "game/props/bullet.h"
#include "game/props/default_prop.h"
#include "game/props/explosion_hit_prop.h"
#include "props_fixture.h"
#include "services/timer/timer.h"

using engine::Vector3;
using Game::Props::Bullet;
using Game::Props::DefaultProp;
using Game::Props::ExplosionHitProp;
using Game::Props::PropBehaviour;
using State = ExplosionHitProp::State;

namespace {

const std::string kHitProp = "sounds/hit_prop.wav";
const std::string kHeavyHitProp = "sounds/heavy_hit_prop.wav";
const std::string kIgnite = "sounds/ignite.wav";
const std::string kExplosion = "sounds/explosion.wav";

// The component is dereferenced unchecked, so pass only props that carry a RigidBody.
engine::RigidBody& Body(PropBehaviour& p) { return *p.GetComponent<engine::RigidBody>(); }

// Sets what the fist measured over the last frame, as its own update would.
void Swing(PunchArm& arm, const Vector3& velocity) {
    // Velocity and direction have to agree, so both are set together. The arm's own update would
    // measure them again, so each test calls this right before the contact, with no step between.
    arm.SetVelocity(velocity);
    arm.Dir = engine::Normalized(velocity);
}

}  // namespace

// Runs each row of the table on a fresh prop in one shared level. The contact handlers are called
// directly instead of letting bodies meet in the simulation, so the fist's speed and the impulse
// of each contact are exact and the results can be read before any physics step changes them.
TEST(Props, EveryKindFollowsTheContactRulesOfItsColumn) {
    // ArmTrigger contacts are graded by the speed of the fist, 0.3 against 0.05. The two Punch
    // contacts swing at the same 0.3 and differ only in the impulse of the collision, 50 against
    // 0.1.
    enum Contact { ArmTriggerHard, ArmTriggerLight, PunchHard, PunchLight, PropHit, EnemyHit, PlayerHit, Explosion };
    struct Outcome {
        std::string sound;  // the one clip played, or none
        bool pushed;        // moving at once (arm pushes are impulses)
        bool ignited;       // barrels
        bool punched;       // bullets
        bool destroyed;
        bool hit;           // IsHit afterwards
        int particles;      // effects handed to the registry
        // The default lets rows without an enemy, or with one that stays up, leave the last value
        // out.
        bool enemyDown = false;  // the enemy struck is knocked out
    };
    // The rows where the kinds part ways matter most: a light trigger pushes a barrel without
    // igniting it, while even a light punch ignites it; a bullet ignores the arm's trigger
    // altogether; and an enemy or the player destroys the bullet but leaves crates and barrels in
    // place.
    const struct {
        const char* tmpl;
        Contact contact;
        Outcome out;
    } cases[] = {
        {"props/crate", ArmTriggerHard, {kHitProp, true, false, false, false, false, 1}},
        {"props/crate", ArmTriggerLight, {kHitProp, true, false, false, false, false, 1}},
        {"props/crate", PunchHard, {kHeavyHitProp, false, false, false, false, false, 1}},
        {"props/crate", PunchLight, {kHitProp, false, false, false, false, false, 1}},
        {"props/crate", PropHit, {"", false, false, false, false, false, 0}},
        {"props/crate", EnemyHit, {"", false, false, false, false, false, 0, true}},
        {"props/crate", PlayerHit, {"", false, false, false, false, false, 0}},
        {"props/crate", Explosion, {"", false, false, false, false, true, 0}},
        {"props/barrel", ArmTriggerHard, {kIgnite, true, true, false, false, false, 0}},
        {"props/barrel", ArmTriggerLight, {"", true, false, false, false, false, 0}},
        {"props/barrel", PunchHard, {kIgnite, false, true, false, false, false, 0}},
        {"props/barrel", PunchLight, {kIgnite, false, true, false, false, false, 0}},
        {"props/barrel", PropHit, {kIgnite, false, true, false, false, false, 0}},
        {"props/barrel", EnemyHit, {"", false, false, false, false, false, 0, true}},
        {"props/barrel", PlayerHit, {"", false, false, false, false, false, 0}},
        {"props/barrel", Explosion, {kIgnite, true, true, false, false, true, 0}},
        {"props/bullet", ArmTriggerHard, {"", false, false, false, false, false, 0}},
        {"props/bullet", ArmTriggerLight, {"", false, false, false, false, false, 0}},
        {"props/bullet", PunchHard, {"", false, false, true, false, true, 0}},
        {"props/bullet", PunchLight, {"", false, false, true, false, true, 0}},
        {"props/bullet", PropHit, {"", false, false, false, true, false, 1}},
        {"props/bullet", EnemyHit, {"", false, false, false, true, false, 1, true}},
        {"props/bullet", PlayerHit, {"", false, false, false, true, false, 0}},
        {"props/bullet", Explosion, {"", false, false, false, false, false, 0}},
    };
    // This crate is the partner for the PropHit rows. It shares x = -3 with the enemies, but those
    // are spawned at z = 20, 36 and 52, so none of them lands on it at z = 30.
    PropsFixture f(Place("props/crate", "[-3, 0.5, 30]"));
    ASSERT_TRUE(f.ok);
    PropBehaviour* other = f.Get<DefaultProp>("Crate");
    ASSERT_NE(other, nullptr);
    engine::Collider& otherCollider = *other->GetComponent<engine::Collider>();
    engine::Collider& playerBody = *f.f.Player()->GetComponent<engine::CapsuleCollider>();
    float z = 8;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tmpl) + " contact " + std::to_string(int(c.contact)));
        // Feedback from the previous row starts a shared cooldown. Without this wait the second
        // crate row would find it running and miss the sound and particle it expects.
        f.WaitOutCooldown();
        z += 2;  // up to z = 56, on the ground
        auto* prop = f.Spawn<PropBehaviour>(c.tmpl, Vector3(3, 0.6f, z));
        ASSERT_NE(prop, nullptr);
        // Null for crates and barrels, which then skip the checks that only concern bullets.
        auto* bullet = dynamic_cast<Bullet*>(prop);
        if (bullet) bullet->Fly(Vector3(0, 0, -1), 0, 0);  // hanging in the air: only the contact moves it
        f.Step(1);
        // Throws away what was played so far, so that the read after the contact holds that
        // contact's clips alone.
        f.NewSounds();
        // Effects of earlier rows may still be registered, so the check below compares the growth
        // of the group and not its size.
        const size_t particles = f.Group("particle");
        const int propLayer = prop->Object().Layer();
        Game::Enemies::EnemyBehaviour* enemy = nullptr;
        switch (c.contact) {
            // A crate answers both trigger speeds alike, but a barrel catches fire only at 0.3 and
            // not at 0.05, so these two values must stay on either side of its limit.
            case ArmTriggerHard: Swing(f.Arm(), Vector3(0, 0, 0.3f)); prop->OnTriggerEnter(f.FistTrigger()); break;
            case ArmTriggerLight: Swing(f.Arm(), Vector3(0, 0, 0.05f)); prop->OnTriggerEnter(f.FistTrigger()); break;
            // The fist's body strikes as it swings (a bullet is passed by a fist held still).
            case PunchHard:
                Swing(f.Arm(), Vector3(0, 0, 0.3f));
                prop->OnCollisionEnter(CollisionWith(f.FistSolid(), Vector3(0, 0, 50)));
                break;
            case PunchLight:
                Swing(f.Arm(), Vector3(0, 0, 0.3f));
                prop->OnCollisionEnter(CollisionWith(f.FistSolid(), Vector3(0, 0, 0.1f)));
                break;
            case PropHit: prop->OnCollisionEnter(CollisionWith(otherCollider, Vector3(0, 0, 100))); break;
            case EnemyHit:
                // A blow above the standing enemy's propForceToHit.
                enemy = f.Spawn<Game::Enemies::EnemyBehaviour>("enemies/standing", Vector3(-3, 0, z));
                ASSERT_NE(enemy, nullptr);
                prop->OnCollisionEnter(CollisionWith(*enemy->GetComponent<engine::CapsuleCollider>(),
                                                     Vector3(0, 0, enemy->propForceToHit * 1.5f)));
                break;
            case PlayerHit: prop->OnCollisionEnter(CollisionWith(playerBody, Vector3(0, 0, 5))); break;
            case Explosion:
                // The point passed lies 2 units from the prop towards -x, and the first vector
                // leads from that point to the prop.
                prop->Explode(Vector3(2, 0, 0), prop->GetTransform().Position() - Vector3(2, 0, 0), 4);
                break;
        }
        const auto sounds = f.NewSounds();
        // Comparing whole lists also catches a clip that was played twice, or a second clip beside
        // the expected one.
        EXPECT_EQ(sounds, c.out.sound.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.out.sound});
        // No step has run since the contact, so only a change made at once, such as an impulse,
        // shows here. That is why the crate's Explosion row says it is not pushed and is checked
        // again further down.
        EXPECT_EQ(engine::Magnitude(Body(*prop).Velocity()) > 0.5f, c.out.pushed);
        if (auto* barrel = dynamic_cast<ExplosionHitProp*>(prop)) {
            EXPECT_EQ(barrel->CurrentState() == State::Ignite, c.out.ignited);
        }
        if (bullet) {
            EXPECT_EQ(bullet->IsPunched(), c.out.punched);
            // A punched bullet changes to the InactiveProp layer, which does not collide with the
            // player or the arm. A bullet that was not punched must keep the layer it was spawned
            // with.
            EXPECT_EQ(prop->Object().Layer() == f.World().Project().NameToLayer("InactiveProp"), c.out.punched);
            if (!c.out.punched) { EXPECT_EQ(prop->Object().Layer(), propLayer); }
        }
        // Destruction waits for the end of the frame, so a prop that is on its way out can still
        // be read here and in the checks that follow.
        EXPECT_EQ(prop->Object().IsDestroying(), c.out.destroyed);
        EXPECT_EQ(prop->IsHit(), c.out.hit);
        EXPECT_EQ(f.Group("particle"), particles + size_t(c.out.particles));
        if (enemy) { EXPECT_EQ(!enemy->IsEnemyAlive(), c.out.enemyDown); }
        if (c.contact == Explosion && dynamic_cast<DefaultProp*>(prop)) {
            // The explosion is a force: it moves the crate at the next physics step.
            f.StepSeconds(0.05);
            EXPECT_GT(engine::Magnitude(Body(*prop).Velocity()), 0.5f);
        }
        // Each case ends with its prop gone, so that no burning barrel reaches the next one.
        f.World().Destroy(&prop->Object());
        if (enemy) f.World().Destroy(&enemy->Object());
        f.Step(1);
    }
}

TEST(Props, CratesShareOneFeedbackCooldownButAreAllPushed) {
    PropsFixture f(Place("props/crate", "[2, 0.5, 10]") + Place("props/crate", "[4, 0.5, 10]"));
    ASSERT_TRUE(f.ok);
    std::vector<DefaultProp*> crates = f.Level().Object().GetComponentsInChildren<DefaultProp>();
    ASSERT_EQ(crates.size(), 2u);
    // The pointers themselves are compared: the crates must hold one and the same timer, since two
    // equal timers would each let a sound through.
    ASSERT_EQ(crates[0]->FeedbackTimer(), crates[1]->FeedbackTimer());
    ASSERT_NE(crates[0]->FeedbackTimer(), nullptr);
    f.Step(2);
    f.NewSounds();
    f.NewVibrations();
    // One light punch reaches both crates within the same frame.
    Swing(f.Arm(), Vector3(0.1f, 0, 0));
    // The first call gives the feedback and starts the shared timer. The second finds it running
    // and only pushes, which is why one sound, one vibration and one particle are expected for two
    // crates.
    for (DefaultProp* crate : crates) crate->OnTriggerEnter(f.FistTrigger());
    EXPECT_EQ(f.NewSounds(), std::vector<std::string>{kHitProp});
    EXPECT_EQ(f.NewVibrations(), std::vector<engine::HapticKind>{engine::HapticKind::LightImpact});
    EXPECT_EQ(f.Group("particle"), 1u);
    for (DefaultProp* crate : crates) {
        // The unclamped push would be 1000, so the upper bound decides and each crate leaves at 15
        // units per second.
        const Vector3 v = Body(*crate).Velocity();
        // Push = clamp(500 × 0.1 × 20 kg, 200, 300) = 300 along the arm, on 20 kg.
        EXPECT_NEAR(v.x, 300.0f / 20.0f, 1e-3);
    }
}

// The order of the three contacts is the point of the test: the first hard one starts the
// cooldown, the second hard one falls inside it and is dropped with its push, and the light one
// after that still pushes but stays silent.
TEST(Props, AHardTriggerPunchDoesNothingWhileTheCooldownRunsALightOneStillPushes) {
    PropsFixture f(Place("props/crate", "[-3, 0.5, 10]") + Place("props/crate", "[0, 0.5, 20]") +
                   Place("props/crate", "[3, 0.5, 30]"));
    ASSERT_TRUE(f.ok);
    std::vector<DefaultProp*> crates = f.Level().Object().GetComponentsInChildren<DefaultProp>();
    ASSERT_EQ(crates.size(), 3u);
    f.Step(2);
    f.NewSounds();
    Swing(f.Arm(), Vector3(0, 0, 0.3f));
    crates[0]->OnTriggerEnter(f.FistTrigger());
    crates[1]->OnTriggerEnter(f.FistTrigger());
    Swing(f.Arm(), Vector3(0, 0, 0.1f));
    crates[2]->OnTriggerEnter(f.FistTrigger());
    EXPECT_EQ(f.NewSounds(), std::vector<std::string>{kHitProp});
    // At 0.3 and at 0.1 the push is already at its upper bound of 300, which gives a 20 kg crate
    // 15 units per second. The limit of 5 leaves a wide margin.
    EXPECT_GT(Body(*crates[0]).Velocity().z, 5);
    EXPECT_LT(engine::Magnitude(Body(*crates[1]).Velocity()), 0.01f);
    EXPECT_GT(Body(*crates[2]).Velocity().z, 5);
    // Once the cooldown is over the same hard punch gives feedback and pushes.
    f.WaitOutCooldown();
    // Any crate would do for this question, because the timer is shared.
    EXPECT_FALSE(crates[1]->FeedbackTimer()->IsWork());
    Swing(f.Arm(), Vector3(0, 0, 0.3f));
    // The same crate that ignored the hard punch is struck again, which shows that the cooldown
    // held it back and not something about the crate.
    crates[1]->OnTriggerEnter(f.FistTrigger());
    EXPECT_EQ(f.NewSounds(), std::vector<std::string>{kHitProp});
    EXPECT_GT(Body(*crates[1]).Velocity().z, 5);
}

TEST(Props, TheArmPushStaysWithinItsClampWhateverTheMassAndSpeed) {
    PropsFixture f;
    ASSERT_TRUE(f.ok);
    // Before the clamp to 200 and 300, the push is 500 × speed × mass. The rows give 10, raised to
    // 200; 250, kept as it is; 50000 and 25000, both cut to 300; and 1.5, raised to 200.
    const struct { float mass, speed, push; } cases[] = {
        {20, 0.001f, 200}, {20, 0.025f, 250}, {20, 5, 300}, {1000, 0.05f, 300}, {0.01f, 0.3f, 200},
    };
    float x = -4;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mass);
        // x is advanced before it is used, so the crates stand at -2, 0, 2, 4 and 6, clear of each
        // other.
        auto* crate = f.Spawn<DefaultProp>("props/crate", Vector3(x += 2, 0.5f, 12));
        ASSERT_NE(crate, nullptr);
        Body(*crate).SetMass(c.mass);
        // Light contacts push even while the cooldown runs, so this loop need not wait between its
        // crates.
        crate->impulseToPunch = 0;  // every arm contact is a light punch
        crate->impulseToHardPunch = -1;
        f.Step(1);
        Swing(f.Arm(), Vector3(0, 0, c.speed));
        crate->OnTriggerEnter(f.FistTrigger());
        // Velocity times mass gives back the impulse, which makes the rows comparable across
        // masses. The tolerance grows with the push: 0.02 for 200 and 0.03 for 300.
        EXPECT_NEAR(Body(*crate).Velocity().z * c.mass, c.push, c.push * 1e-4);
    }
}

// Unlike the tests that call the handlers themselves, this one leaves the contact to the
// simulation, so it also covers the colliders and layers that bring fist and crate together.
TEST(Props, TheRealFistSwungThroughACrateSendsItFlying) {
    PropsFixture f(Place("props/crate", "[-0.45, 0.5, 3]"));
    ASSERT_TRUE(f.ok);
    DefaultProp* crate = f.Get<DefaultProp>("Crate");
    ASSERT_NE(crate, nullptr);
    f.StepSeconds(0.3);
    f.NewSounds();
    // The fist's target dives from the shoulder down through the crate at 24 units per second.
    engine::Transform& target = f.FistTarget();
    const Vector3 start = target.Position();
    for (int i = 1; i <= 24; ++i) {
        // The fraction runs from 1/24 to 1, so the last step puts the target exactly on its end
        // point, 1.5 units beyond the crate's centre at z = 3.
        target.SetPosition(start + (Vector3(-0.45f, 0.6f, 4.5f) - start) * (float(i) / 24.0f));
        f.Step(1);
    }
    f.StepSeconds(0.1);
    EXPECT_GT(Body(*crate).Velocity().z, 2);
    const auto sounds = f.NewSounds();
    ASSERT_FALSE(sounds.empty());
    // The simulation decides how hard the first contact is, so either clip is accepted.
    EXPECT_TRUE(sounds[0] == kHitProp || sounds[0] == kHeavyHitProp) << sounds[0];
    EXPECT_FALSE(crate->IsHit());  // punched, never exploded: the border leaves it alone
}

// Each row builds a level with one zone and sends a crate marked as hit, an untouched crate and a
// plain block into it. Afterwards it checks which of the three are gone.
TEST(Props, BordersRemoveOnlyHitPropsDestroyersOnlyPropsDeathTriggersAnything) {
    const std::string zone = R"(, { "name": "Zone", "layer": "Camera", "position": [0, 0.5, 40], "components": [
        { "type": "BoxCollider", "isTrigger": true, "size": [12, 3, 2] }, { "type": "%s" } ] })";
    const struct {
        const char* component;
        const char* layer;  // the zone's layer
        bool hitCrateGoes, plainCrateGoes, blockGoes;
    } cases[] = {
        {"WorldBorder", "Camera", true, false, false},
        {"Destroyer", "Default", true, true, false},
        {"DeathTrigger", "Default", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component);
        std::string z = zone;
        // Both markers must stay in the template: if find came back with npos, replace would throw
        // std::out_of_range. The counts 2 and 6 are the lengths of the two markers.
        z.replace(z.find("%s"), 2, c.component);
        z.replace(z.find("Camera"), 6, c.layer);
        PropsFixture f(z + Place("props/crate", "[-3, 0.5, 20]") + Place("props/crate", "[0, 0.5, 20]") + "," +
                       Block("Block", "Untagged", "Default", "[3, 0.5, 20]"));
        ASSERT_TRUE(f.ok);
        std::vector<DefaultProp*> crates = f.Level().Object().GetComponentsInChildren<DefaultProp>();
        ASSERT_EQ(crates.size(), 2u);
        // Refs turn false once their object is destroyed. Raw pointers would dangle in the checks
        // at the end.
        engine::Ref<engine::SceneObject> hit = &crates[0]->Object(), plain = &crates[1]->Object();
        engine::Ref<engine::SceneObject> block = f.InLevel("Block");
        crates[0]->Explode(Vector3(0.0f), Vector3(-3, 0.5f, 15), 0.1f);  // marks it hit, pushes nothing
        ASSERT_TRUE(crates[0]->IsHit());
        f.Step(2);
        for (DefaultProp* crate : crates) {
            // The crates start well outside the zone so that one can be marked as hit first.
            // Moving them from z = 20 to 40 puts them in the middle of the zone, which spans z =
            // 39 to 41 and x = -6 to 6.
            Body(*crate).SetPosition(crate->GetTransform().Position() + Vector3(0, 0, 20));
        }
        block->GetTransform().SetPosition(Vector3(3, 0.5f, 40));
        f.StepSeconds(0.1);
        EXPECT_EQ(!hit, c.hitCrateGoes);
        EXPECT_EQ(!plain, c.plainCrateGoes);
        EXPECT_EQ(!block, c.blockGoes);
    }
}

TEST(Props, ADestroyerLetsABulletThrough) {
    PropsFixture f(R"(, { "name": "Zone", "position": [0, 0.5, 40], "components": [
        { "type": "BoxCollider", "isTrigger": true, "size": [12, 3, 2] }, { "type": "Destroyer" } ] })");
    ASSERT_TRUE(f.ok);
    auto* bullet = f.Spawn<Game::Props::Bullet>("props/bullet", Vector3(0, 0.5f, 36));
    ASSERT_NE(bullet, nullptr);
    engine::Ref<engine::SceneObject> object = &bullet->Object();
    // At 10 units per second the bullet gets from z = 36 to about 42 in 0.6 seconds, past the
    // zone's far face at 41.
    bullet->Fly(Vector3(0, 0, 1), 10, 10);
    f.StepSeconds(0.6);
    // Must come before the position check, which reads through the Ref and needs a living object.
    ASSERT_TRUE(object) << "the bullet went with the zone";
    EXPECT_GT(object->GetTransform().Position().z, 41) << "it flew on through";
}

// Checks the rule twice: first in the project's collision matrix, then with a bullet that really
// flies through the character.
TEST(Props, AReturnedBulletCanNeverMeetTheCharacterOrTheArm) {
    PropsFixture f;
    ASSERT_TRUE(f.ok);
    const engine::ProjectSettings& p = f.World().Project();
    const int inactive = p.NameToLayer("InactiveProp"), prop = p.NameToLayer("Prop");
    // Stops here if the project does not know the layer, since the matrix checks below would mean
    // nothing with an invalid index.
    ASSERT_GE(inactive, 0);
    EXPECT_FALSE(p.Collides(inactive, p.NameToLayer("Player")));
    EXPECT_FALSE(p.Collides(inactive, p.NameToLayer("Arm")));
    EXPECT_FALSE(p.Collides(inactive, p.NameToLayer("ArmTrigger")));
    // The inactive layer must still meet everything a returned bullet can strike. The ordinary
    // Prop layer in the next loop is the counterpart that does meet the player and the arm.
    for (const char* layer : {"Default", "Enemy", "Prop", "Ragdoll"}) EXPECT_TRUE(p.Collides(inactive, p.NameToLayer(layer))) << layer;
    for (const char* layer : {"Player", "Arm", "Enemy", "Default"}) EXPECT_TRUE(p.Collides(prop, p.NameToLayer(layer))) << layer;
    // A punched bullet flies straight through the character's body.
    f.StepSeconds(0.2);
    auto* bullet = f.Spawn<Bullet>("props/bullet", Vector3(0.3f, 1, 4));
    ASSERT_NE(bullet, nullptr);
    // The layer is set by hand, which tests the layer alone without depending on a punch.
    bullet->Object().SetLayer(inactive);
    // 12 units per second for 0.8 seconds is 9.6 units, so from z = 4 the bullet ends near -5.6,
    // well behind the character.
    bullet->Fly(Vector3(0, 0, -1), 12, 12);
    f.StepSeconds(0.8);
    EXPECT_LT(bullet->GetTransform().Position().z, -3);
    EXPECT_EQ(f.Level().State(), Game::Level::GameState::Play);
}

TEST(Props, ABulletFailsTheLevelOnlyWhenItReachesTheBody) {
    PropsFixture f;
    ASSERT_TRUE(f.ok);
    f.StepSeconds(0.2);
    // Beside the fist, straight at the body, through the zones ahead that count what comes near.
    auto* bullet = f.Spawn<Bullet>("props/bullet", Vector3(0.3f, 1, 12));
    ASSERT_NE(bullet, nullptr);
    bullet->Fly(Vector3(0, 0, -1), 12, 12);
    // The state is checked after every step, so a zone that failed the level too early is reported
    // with the z the bullet had reached.
    while (bullet->GetTransform().Position().z > 1.5f) {
        f.Step(1);
        ASSERT_EQ(f.Level().State(), Game::Level::GameState::Play) << bullet->GetTransform().Position().z;
    }
    // The last 1.5 units take about 0.125 seconds at this speed, so 0.3 seconds is enough for the
    // hit to happen.
    f.StepSeconds(0.3);
    EXPECT_EQ(f.Level().State(), Game::Level::GameState::Fail);
    EXPECT_EQ(f.f.Player()->State(), Game::Player::PlayerState::RagDoll);
}

TEST(Props, ACrateRestingAgainstAnEnemyKnocksItOutOnceOneStepsImpulseIsEnough) {
    PropsFixture f(Place("props/crate", "[2, 0.5, 12]") + Place("enemies/standing", "[-2, 0, 12]"));
    ASSERT_TRUE(f.ok);
    auto* crate = f.Get<DefaultProp>("Crate");
    auto* enemy = f.Level().Object().GetComponentInChildren<Game::Enemies::EnemyBehaviour>();
    ASSERT_TRUE(crate && enemy);
    engine::Collider& body = *enemy->GetComponent<engine::CapsuleCollider>();
    f.Step(2);
    // Each physics step of a lasting contact is checked with that step's impulse.
    crate->OnCollisionStay(CollisionWith(body, Vector3(0, 0, enemy->propForceToHit * 0.5f)));
    // Together the two impulses come to 1.49 times the limit, yet the enemy must stay up: impulses
    // of separate steps are not added together.
    crate->OnCollisionStay(CollisionWith(body, Vector3(0, 0, enemy->propForceToHit * 0.99f)));
    EXPECT_TRUE(enemy->IsEnemyAlive());
    // Exactly the limit is already enough, so the comparison includes equality.
    crate->OnCollisionStay(CollisionWith(body, Vector3(0, 0, enemy->propForceToHit)));
    EXPECT_FALSE(enemy->IsEnemyAlive());
}

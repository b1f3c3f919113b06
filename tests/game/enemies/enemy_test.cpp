// The common enemy body on the real templates: punches graded by the arm's speed, knock-outs by
// ragdolls, bullets, props and explosions, the fall check, the ragdoll itself and its settling.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/scene/world.h"
#include "game/camera/camera_follow.h"
#include "game/camera/camera_shaker.h"
#include "game/enemies/enemy.h"
#include "game/enemies/enemy_gun.h"
#include "game/props/bullet.h"
#include "game/arm/punch_arm.h"
#include "services/dynamic_objects/i_dynamic_objects.h"
#include "game/enemies/enemy_fixture.h"

using Game::Enemies::EnemyBehaviour;
using EnemyState = EnemyBehaviour::EnemyState;

namespace {

// False comes back at the first bone that is still kinematic or has its collider off, so a false
// result means that at least one bone is held, not that all are. With no bones it would be true;
// the first test below pins the count at 13.
bool AllBonesFree(EnemyBehaviour& e) {
    for (const auto& b : e.bones) {
        if (b->Rb()->IsKinematic() || !b->Col()->Enabled()) return false;
    }
    return true;
}

// Like AllBonesFree it stops at the first mismatch, so false only says that some bone carries
// another tag, and an enemy without bones would pass for any tag.
bool AllBonesTagged(EnemyBehaviour& e, const std::string& tag) {
    for (const auto& b : e.bones) {
        if (!b->Object().CompareTag(tag)) return false;
    }
    return true;
}

}  // namespace

TEST(Enemy, LivesAsAnAnimatedBodyWithItsBonesKinematicAndOff) {
    EnemyLevel l({{"standing", {0, 0, 20}}, {"gunner", {2, 0, 30}}, {"runner", {-2, 0, 40}}});
    ASSERT_TRUE(l.Loaded());
    const auto& enemies = l.f.Level()->GetEnemies();
    // Fatal, because the lines after it index up to enemies[2].
    ASSERT_EQ(enemies.size(), 3u);
    EXPECT_EQ(enemies[0]->Object().Name(), "Enemy0") << "hierarchy order";
    EXPECT_EQ(enemies[2]->Object().Name(), "Enemy2");
    for (EnemyBehaviour* e : enemies) {
        SCOPED_TRACE(e->Object().Name());
        EXPECT_TRUE(e->IsEnemyAlive());
        EXPECT_EQ(e->currentState, EnemyState::Animated);
        EXPECT_TRUE(e->CompareTag("Enemy"));
        EXPECT_TRUE(e->collider->Enabled());
        EXPECT_TRUE(e->animator->Enabled());
        EXPECT_EQ(e->bones.size(), 13u);
        for (const auto& b : e->bones) {
            EXPECT_TRUE(b->Rb()->IsKinematic()) << b->Name();
            EXPECT_FALSE(b->Col()->Enabled()) << b->Name();
        }
    }
    // An inactive enemy is not listed.
    enemies[1]->Object().SetActive(false);
    // The list is asked for again after the change, so the count reflects the gunner having
    // dropped out while its object still exists.
    EXPECT_EQ(l.f.Level()->GetEnemies().size(), 2u);
}

TEST(Enemy, TheLevelListsItsEnemiesAsTheyAreMadeAndDestroyed) {
    EnemyLevel l({{"standing", {0, 0, 20}}, {"gunner", {2, 0, 30}}});
    ASSERT_TRUE(l.Loaded());
    Game::Level& level = *l.f.Level();
    engine::World& world = l.f.World().World();
    // Joins the names in list order, each followed by a space, which is why the expected strings
    // end in one. It asks the level anew on every call, so one lambda checks both membership and
    // order after each change.
    auto names = [&] {
        std::string out;
        for (EnemyBehaviour* e : level.GetEnemies()) out += e->Object().Name() + " ";
        return out;
    };
    ASSERT_EQ(names(), "Enemy0 Enemy1 ");
    // Made later under the level: listed after the others. Made elsewhere: not the level's.
    auto standing = world.GetAssets().Load("enemies/standing");
    ASSERT_TRUE(standing);
    // The parent passed here is what makes the copy the level's own; the next line makes the same
    // copy without a parent, and it must not show up in the list.
    world.Instantiate(*standing.Value(), &level.GetTransform()).SetName("Late");
    world.Instantiate(*standing.Value()).SetName("Elsewhere");
    EXPECT_EQ(names(), "Enemy0 Enemy1 Late ");
    // Destroyed: listed until the destruction takes effect at the end of the frame.
    world.Destroy(&l.Enemy(0)->Object());
    EXPECT_EQ(names(), "Enemy0 Enemy1 Late ");
    l.f.World().Step(1);
    EXPECT_EQ(names(), "Enemy1 Late ");
    // Inactive for a while, then back in its place.
    engine::SceneObject& gunner = l.Enemy(0)->Object();
    // With Enemy0 gone the indices have moved up, so index 0 is now the gunner, Enemy1. Its return
    // ahead of "Late" shows that reactivating restores the old place instead of appending.
    gunner.SetActive(false);
    EXPECT_EQ(names(), "Late ");
    gunner.SetActive(true);
    EXPECT_EQ(names(), "Enemy1 Late ");
}

TEST(Enemy, ArmSpeedGradesThePunchAtAndJustBelowEachThreshold) {
    // The largest float under 0.1, so a case using it differs from its threshold by a single
    // rounding step. A strict comparison in place of an inclusive one would fail the "exactly"
    // cases.
    const float below = std::nextafter(0.1f, 0.0f);
    // Shoved and knocked out are never both true: the hard grade is tested first and replaces the
    // light one. At speed 0.1 against 0.05 and 0.1 both thresholds are reached, yet only the
    // knock-out is expected.
    const struct {
        const char* name;
        float toPunch, toHardPunch, speed;
        bool shoved, knockedOut;
    } cases[] = {
        {"exactly the hard threshold", 0.05f, 0.1f, 0.1f, false, true},
        {"just below the hard threshold", 0.05f, 0.1f, below, true, false},
        {"exactly the light threshold", 0.1f, 0.2f, 0.1f, true, false},
        {"just below the light threshold", 0.1f, 0.2f, below, false, false},
        {"hard punches off: a fast arm only shoves", 0.05f, -1, 5, true, false},
        // A threshold of 0 is a threshold (only a negative one is off): a fist at rest reaches it,
        // and its shove is the least push, not none.
        {"a light threshold of 0: a fist at rest shoves", 0, -1, 0, true, false},
        {"a hard threshold of 0: a fist at rest knocks out", -1, 0, 0, false, true},
        {"both off: the arm does nothing", -1, -1, 5, false, false},
    };
    // Each case loads its own level, since a knock-out, the recorded sounds and the registered
    // effects would otherwise carry over into the next case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyLevel l({{"standing", {3, 0, 20}}});
        ASSERT_TRUE(l.Loaded());
        EnemyBehaviour* e = l.Enemy(0);
        e->impulseToPunch = c.toPunch;
        e->impulseToHardPunch = c.toHardPunch;
        // The motion is written into the arm; it enters the enemy's body at the next step.
        PunchArm& arm = l.Fist({0, 1, 20}, false);
        // The arm was created with measuring off. Otherwise the jump of 3 units made below would
        // itself be read as a very fast punch and hide the speed under test.
        arm.SetVelocity(engine::Vector3(c.speed, 0, 0));
        arm.Dir = engine::Vector3(1, 0, 0);
        // The fist first spends a few frames clear of the enemy at x = 3, so that the move that
        // follows is a fresh entry into its body.
        l.f.World().Step(3);
        arm.GetTransform().SetPosition({3, 1, 20});
        l.f.World().Step(4);
        const bool shaking = l.f.Factory().CameraFollow()->shaker->IsShaking();
        EXPECT_EQ(e->IsEnemyAlive(), !c.knockedOut);
        EXPECT_EQ(e->currentState, c.knockedOut ? EnemyState::RagDoll : EnemyState::Animated);
        EXPECT_EQ(AllBonesFree(*e), c.knockedOut);
        EXPECT_EQ(shaking, c.knockedOut) << "only a hard punch shakes the camera";
        // A light punch's impulse (clamped to at most 300) shoves the 60 kg body along the arm.
        const float vx = e->rigidbody->Velocity().x;
        if (c.shoved) {
            // At most 300 / 60 = 5 units a second can come out of the clamp. The floor of 2 equals
            // an impulse of 120 on the same mass, which even the case with a fist at rest has to
            // exceed through the least push.
            EXPECT_GT(vx, 2.0f);
            EXPECT_LE(vx, 300.0f / 60.0f + 1e-3f);
        } else {
            EXPECT_NEAR(vx, 0, 1e-3f);
        }
        // Both clips are looked for in every case, so a hard punch that also played the light
        // sound would fail, as would a sound for a punch below both thresholds.
        const auto sounds = l.Sounds();
        const bool light = std::find(sounds.begin(), sounds.end(), "sounds/hit_enemy.wav") != sounds.end();
        const bool heavy = std::find(sounds.begin(), sounds.end(), "sounds/heavy_hit_enemy.wav") != sounds.end();
        EXPECT_EQ(light, c.shoved);
        EXPECT_EQ(heavy, c.knockedOut);
        // The effect of either grade is registered without a group, where the fist touched the body.
        const auto effects = l.f.Service<Services::DynamicObjects::IDynamicObjects>().GetUnnamedObjects();
        // Exactly one effect, although the fist stays inside the body for several frames: a punch
        // must count once per entry, not once per frame of overlap.
        ASSERT_EQ(effects.size(), (c.shoved || c.knockedOut) ? 1u : 0u);
        if (!effects.empty()) { EXPECT_LT(std::abs(effects[0]->GetTransform().Position().x - 3), 0.8f); }
    }
}

TEST(Enemy, AHardPunchByAMovingFistThrowsTheRagdollAlongItAndFadesTheSkinToWhite) {
    EnemyLevel l({{"standing", {0, 0, 20}}});
    ASSERT_TRUE(l.Loaded());
    EnemyBehaviour* e = l.Enemy(0);
    // Both thresholds are in the arm's own unit, distance per frame. The swipe below moves 0.15 a
    // frame, well above the hard threshold of 0.08.
    e->impulseToPunch = 0.02f;
    e->impulseToHardPunch = 0.08f;
    const engine::Color before = e->skinnedMeshRenderer->GetColor();
    // If the skin were white from the start, the fade checks at the end would prove nothing.
    ASSERT_NE(before, engine::Color(1, 1, 1, 1));
    PunchArm& arm = l.Fist({-3, 1.2f, 20});
    // 0.15 units a frame of 120 frames a second, 18 units a second: a swipe across the body, one
    // physics step a frame.
    const float step = l.f.World().Time().fixedDeltaTime;
    // At most 40 moves of 0.15 cover 6 units, from x = -3 through the enemy at 0 to x = 3. Leaving
    // the loop at the knock-out keeps the arm's last measured motion for the check below.
    for (int i = 0; i < 40 && e->IsEnemyAlive(); ++i) {
        arm.GetTransform().SetPosition(arm.GetTransform().Position() + engine::Vector3(18 * step, 0, 0));
        l.f.World().Step(1, step);
    }
    ASSERT_FALSE(e->IsEnemyAlive());
    // Measured by the arm itself this time: 18 units a second over 1/120 of a second is 0.15, so
    // Velocity is a distance per frame and not per second.
    EXPECT_NEAR(engine::Magnitude(arm.Velocity()), 0.15f, 1e-3f);
    EXPECT_FALSE(e->collider->Enabled());
    EXPECT_FALSE(e->animator->Enabled());
    EXPECT_FALSE(e->IsPlay());
    EXPECT_TRUE(AllBonesFree(*e));
    EXPECT_TRUE(AllBonesTagged(*e, "EnemyInactive"));
    // The layer changes together with the tag; a struck bone has to carry both.
    for (const auto& b : e->bones) EXPECT_EQ(b->Object().Layer(), l.f.World().World().Project().NameToLayer("Ragdoll"));
    l.f.World().Step(3);
    float vx = 0;
    for (engine::RigidBody* rb : BoneBodies(*e)) vx += rb->Velocity().x;
    // The average is checked because single bones may swing back against the punch while the body
    // as a whole flies along it.
    EXPECT_GT(vx / float(e->bones.size()), 0.5f) << "the bones fly along the punch";
    l.f.World().StepSeconds(0.25);
    const engine::Color half = e->skinnedMeshRenderer->GetColor();
    // The channels are summed since the starting colour may already be full in one of them; only
    // the total has to rise on the way to white.
    EXPECT_GT(half.r + half.g + half.b, before.r + before.g + before.b);
    EXPECT_LT(half.g, 1.0f) << "still fading a quarter of a second in";
    l.f.World().StepSeconds(0.3);
    // Compared exactly: by now, a little over half a second after the knock-out, the fade must
    // have finished on white itself and not merely close to it.
    EXPECT_EQ(e->skinnedMeshRenderer->GetColor(), engine::Color(1, 1, 1, 1));
}

TEST(Enemy, KnockedOutBodiesAndBulletsKnockOutTheEnemiesTheyStrike) {
    // The same ball is thrown each time, so only its tag and the enemy's threshold decide. The
    // last case has a threshold of 0, which any impulse would reach, so the missing tag alone must
    // keep the enemy alive.
    const struct {
        const char* name;
        const char* tag;
        float targetImpulseFromEnemy;
        bool knockedOut;
    } cases[] = {
        {"a ragdoll bone above the impulse", "EnemyInactive", 1, true},
        {"a ragdoll bone below the impulse", "EnemyInactive", 1e6f, false},
        {"a bullet, whatever its impulse", "Bullet", 1e6f, true},
        {"an untagged body", "Untagged", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyLevel l({{"standing", {3, 0, 20}}});
        ASSERT_TRUE(l.Loaded());
        EnemyBehaviour* e = l.Enemy(0);
        e->targetImpulseFromEnemy = c.targetImpulseFromEnemy;
        engine::SceneObject* ball = l.f.World().Spawn(
            std::string(R"({ "name": "Thrown", "layer": "Ragdoll", "tag": ")") + c.tag +
            R"(", "position": [1, 1.2, 20], "components": [ { "type": "RigidBody", "mass": 2, "useGravity": false },
                { "type": "SphereCollider", "radius": 0.2 } ] })");
        ASSERT_NE(ball, nullptr);
        ball->GetComponent<engine::RigidBody>()->SetVelocity({8, 0, 0});
        // The ball starts 2 units from the enemy's centre at 8 units a second and needs about a
        // quarter of a second to get there. Half a second leaves room for the contact. Without
        // gravity it keeps its height of 1.2.
        l.f.World().StepSeconds(0.5);
        EXPECT_EQ(e->IsEnemyAlive(), !c.knockedOut);
    }
}

TEST(Enemy, AKnockedOutBodyKnocksOutFromExactlyTheTargetImpulseAndAZeroTargetTakesAnyTouch) {
    const float below = std::nextafter(40.0f, 0.0f);
    // The pair {0, 0} shows that a target of 0 is a real threshold met by a touch without any
    // impulse, and {40, 0} that a touch alone is not enough for a higher one.
    const struct {
        float target, impulse;
        bool knockedOut;
    } cases[] = {{40, 40, true}, {40, below, false}, {0, 0, true}, {40, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "target " << c.target << ", impulse " << c.impulse);
        EnemyLevel l({{"standing", {3, 0, 20}}});
        ASSERT_TRUE(l.Loaded());
        EnemyBehaviour* e = l.Enemy(0);
        e->targetImpulseFromEnemy = c.target;
        engine::SceneObject* bone = l.f.World().Spawn(
            R"({ "name": "Bone", "tag": "EnemyInactive", "position": [6, 1, 20], "components": [
                 { "type": "RigidBody", "useGravity": false }, { "type": "SphereCollider", "radius": 0.2 } ] })");
        ASSERT_NE(bone, nullptr);
        // The contact as physics reports it, with the impulse set exactly.
        engine::Collision hit;
        hit.collider = bone->GetComponent<engine::SphereCollider>();
        hit.rigidbody = bone->GetComponent<engine::RigidBody>();
        hit.object = bone;
        hit.impulse = engine::Vector3(0, 0, c.impulse);
        // The handler is called directly and no physics step runs after the bone is spawned 3
        // units away, so this contact is the only one the enemy receives and its impulse is not
        // subject to the solver's rounding.
        static_cast<engine::Behaviour*>(e)->OnCollisionEnter(hit);
        EXPECT_EQ(e->IsEnemyAlive(), !c.knockedOut);
    }
}

// The impulse is the length of the arm's velocity times MultiplyPush times the body's mass, held
// between MinimumPush and MaximumPush.
TEST(Enemy, ThePunchImpulseIsClampedToItsLeastAndMostPush) {
    EnemyLevel l({{"standing", {3, 0, 20}}});
    ASSERT_TRUE(l.Loaded());
    EnemyBehaviour* e = l.Enemy(0);
    // Dividing a wanted impulse by this gives the arm speed that produces it. Half the minimum is
    // raised to the minimum, ten times the maximum is cut to the maximum, and the midpoint comes
    // through unchanged but for rounding. The velocities lie on different axes because only their
    // length counts.
    const float perUnit = e->MultiplyPush * e->rigidbody->Mass();
    EXPECT_EQ(e->PunchImpulse(engine::Vector3(0.0f)), e->MinimumPush) << "a fist at rest still pushes";
    EXPECT_EQ(e->PunchImpulse(engine::Vector3(0.5f * e->MinimumPush / perUnit, 0, 0)), e->MinimumPush);
    const float between = 0.5f * (e->MinimumPush + e->MaximumPush);
    EXPECT_NEAR(e->PunchImpulse(engine::Vector3(0, between / perUnit, 0)), between, 1e-2f);
    EXPECT_EQ(e->PunchImpulse(engine::Vector3(0, 0, 10 * e->MaximumPush / perUnit)), e->MaximumPush);
}

TEST(Enemy, ARagdollThrownIntoASecondEnemyKnocksItOut) {
    EnemyLevel l({{"standing", {0, 0, 20}}, {"standing", {1.6f, 0, 20}}});
    ASSERT_TRUE(l.Loaded());
    EnemyBehaviour* first = l.Enemy(0);
    EnemyBehaviour* second = l.Enemy(1);
    // A low target, so that the outcome depends on the ragdoll reaching the second enemy and not
    // on how hard it happens to land.
    second->targetImpulseFromEnemy = 2;
    first->TriggerRagdoll(300, {1, 0, 0});
    // Setting every bone's velocity replaces whatever the knock-out gave it, which makes the throw
    // repeatable. At 7 units a second the gap of 1.6 is crossed in about a quarter of a second,
    // well inside the limit of 1.
    for (engine::RigidBody* rb : BoneBodies(*first)) rb->SetVelocity({7, 1, 0});
    ASSERT_TRUE(l.f.RunUntil([&] { return !second->IsEnemyAlive(); }, 1.0)) << "the thrown ragdoll never knocked it out";
    // The second enemy's bones get the tag that knocks out others, so a chain of knock-outs can
    // carry on from it.
    EXPECT_TRUE(AllBonesTagged(*second, "EnemyInactive"));
}

TEST(Enemy, PropHitsKnockOutFromTheirThresholdOnly) {
    // The threshold defaults to 8 and is spelled out only where 0 or 1 is wanted. A force of 0
    // knocks out against 0 but not against 1, so the comparison is inclusive even at zero.
    const struct {
        float force;
        bool knockedOut;
        float threshold = 8;
    } cases[] = {{8, true}, {std::nextafter(8.0f, 0.0f), false}, {20, true}, {0, true, 0}, {0, false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.force << " against " << c.threshold);
        EnemyLevel l({{"standing", {3, 0, 20}}});
        ASSERT_TRUE(l.Loaded());
        EnemyBehaviour* e = l.Enemy(0);
        e->propForceToHit = c.threshold;
        // The force points along negative z, so its length has to be compared; a signed component
        // would never reach the threshold.
        e->TriggerRagdollProp({0, 0, -c.force}, {3, 1, 21});
        EXPECT_EQ(e->IsEnemyAlive(), !c.knockedOut);
        EXPECT_EQ(AllBonesFree(*e), c.knockedOut) << "below the threshold nothing at all happens";
    }
}

TEST(Enemy, ExplosionForceGrowsWithTheSquareOfTheMultiplier) {
    // Each bone's push after one step, for a force magnitude and a multiplier.
    auto push = [](float force, float multiplier) {
        // Only non-fatal checks are used in this lambda, because a fatal gtest assertion cannot
        // stand in a function that returns a value.
        EnemyLevel l({{"standing", {3, 0, 20}}});
        EnemyBehaviour* e = l.Enemy(0);
        e->selfExplosionMultiplier = multiplier;
        // The centre lies 2 units to the enemy's left at x = 1, so bones pushed away from it gain
        // velocity along positive x.
        e->Explode({force, 0, 0}, {1, 1, 20}, 6);
        EXPECT_FALSE(e->IsEnemyAlive());
        EXPECT_TRUE(AllBonesTagged(*e, "EnemyInactive"));
        // One physics step turns the force into velocity. Gravity adds the same amount in every
        // run, so it drops out when two runs are compared bone by bone.
        l.f.World().World().FixedStep();
        std::vector<engine::Vector3> v;
        for (engine::RigidBody* rb : BoneBodies(*e)) v.push_back(rb->Velocity());
        return v;
    };
    const auto sixteen = push(16, 1);
    const auto squared = push(4, 2);  // 4 × 2² = 16
    const auto single = push(8, 2);   // 8 × 2² = 32, not 16
    // The bones come in the same order in each level, so index i names the same bone in both
    // lists. If the multiplier were applied only once, the second run would have a strength of 8
    // and not match.
    ASSERT_EQ(sixteen.size(), squared.size());
    for (size_t i = 0; i < sixteen.size(); ++i) {
        EXPECT_NEAR(glm::distance(sixteen[i], squared[i]), 0, 1e-3f) << i;
    }
    // From 16 to 32 the extra velocity should be about as large as the first one; half of it is
    // asked for. The next check makes sure the first is not close to zero, where this comparison
    // would mean little.
    EXPECT_GT(single[0].x - sixteen[0].x, 0.5f * (sixteen[0].x - 0)) << "twice the force pushes harder";
    EXPECT_GT(sixteen[0].x, 0.01f) << "the explosion pushes away from its centre";
}

TEST(Enemy, FallCheckFiresOnceOnlyInPlayAndLeavesTheBonesTags) {
    EnemyLevel l({{"standing", {3, 0, 20}}, {"standing", {-3, 0, 20}}});
    ASSERT_TRUE(l.Loaded());
    EnemyBehaviour* e = l.Enemy(0);
    EnemyBehaviour* stopped = l.Enemy(1);
    for (EnemyBehaviour* x : {e, stopped}) {
        // A kinematic body is not moved by gravity or contacts, so the height set by the test is
        // the height that the fall check sees.
        x->rigidbody->SetKinematic(true);  // held where the test puts it
        x->YThreshold = 2;
    }
    // The height is always counted from DefaultY and not from the present position, so calls do
    // not add up and drop(x, 0) puts the enemy back.
    auto drop = [&](EnemyBehaviour* x, float by) {
        engine::Transform& t = x->GetTransform();
        t.SetPosition({t.Position().x, x->DefaultY() - by, t.Position().z});
    };
    drop(e, 3);
    l.f.World().Step(3);
    EXPECT_TRUE(e->IsEnemyAlive()) << "before play the fall check does nothing";
    // Back up before play begins, or the check would fire on the first frame of play from the
    // earlier drop of 3.
    drop(e, 0);
    l.f.Player()->IsImmortal = true;
    StartPlay(l.f);
    ASSERT_TRUE(e->IsPlay());
    stopped->StopGame();
    // Exactly the threshold is no fall yet; any deeper is.
    engine::Transform& t = e->GetTransform();
    drop(e, 2);
    // Subtracting 2 from DefaultY may round, so the threshold is taken back from the position
    // actually stored. That makes the depth equal to the threshold to the last bit.
    e->YThreshold = e->DefaultY() - t.Position().y;
    l.f.World().Step(3);
    EXPECT_TRUE(e->IsEnemyAlive());
    drop(e, 2.01f);
    // Five times its threshold of 2, so only the earlier StopGame can account for this enemy
    // staying alive.
    drop(stopped, 10);
    l.f.World().Step(1);
    EXPECT_FALSE(e->IsEnemyAlive());
    EXPECT_FALSE(e->IsPlay()) << "so it never fires again";
    EXPECT_TRUE(AllBonesFree(*e));
    // Without the "EnemyInactive" tag these bones do not knock out other enemies, unlike those of
    // a punched or exploded one.
    EXPECT_TRUE(AllBonesTagged(*e, "Untagged")) << "a fall leaves the bones' tags";
    EXPECT_TRUE(stopped->IsEnemyAlive()) << "after StopGame the fall check does nothing";
}

TEST(Enemy, ARagdollSettlesAndSleepsWithItsLimbsJoined) {
    EnemyLevel l({{"standing", {3, 0, 20}}});
    ASSERT_TRUE(l.Loaded());
    EnemyBehaviour* e = l.Enemy(0);
    e->TriggerRagdoll(300, {0, 0, 1});
    std::vector<engine::RigidBody*> bodies = BoneBodies(*e);
    // Each bone's distance to its parent bone, as built (the hips hang from no bone).
    auto jointLength = [](engine::RigidBody* rb) {
        const engine::Transform& t = rb->GetTransform();
        return glm::distance(t.Position(), t.Parent()->Position());
    };
    // Recorded before any step has run, so these are the lengths at the moment of the knock-out,
    // to be compared once the body has come to rest.
    std::vector<float> joint;
    for (engine::RigidBody* rb : bodies) joint.push_back(jointLength(rb));
    // Sleeping is only counted once the body has come down.
    int restedAt = -1, sleptAt = -1;
    // Up to 6 seconds at 120 frames a second, ending early on the first frame that counts as
    // asleep.
    for (int frame = 0; frame < 6 * 120 && sleptAt < 0; ++frame) {
        l.f.World().Step(1);
        float speed = 0;
        bool all = true;
        for (engine::RigidBody* rb : bodies) {
            speed = std::max(speed, engine::Magnitude(rb->Velocity()));
            all = all && rb->IsSleeping();
        }
        // At rest means the hips are below 0.5 and even the fastest bone is slower than 0.5. The
        // first such frame is kept. Testing it ahead of sleep lets a body that does both in one
        // frame count for both.
        if (restedAt < 0 && bodies[0]->GetTransform().Position().y < 0.5f && speed < 0.5f) restedAt = frame;
        if (all && restedAt >= 0) sleptAt = frame;
    }
    ASSERT_GE(restedAt, 0) << "the ragdoll came down";
    ASSERT_GE(sleptAt, 0) << "asleep within 6 seconds of the knock-out";
    EXPECT_LE(sleptAt - restedAt, 3 * 120) << "asleep within 3 seconds of coming to rest";
    // Starts at 1 because bodies[0] is the hips, whose distance to its parent is not the length of
    // a joint.
    for (size_t i = 1; i < bodies.size(); ++i) {
        EXPECT_NEAR(jointLength(bodies[i]), joint[i], 0.1f) << bodies[i]->Name() << " stays joined";
    }
    for (engine::RigidBody* rb : bodies) {
        const float y = rb->GetTransform().Position().y;
        EXPECT_GT(y, -0.05f) << rb->Name() << " lies on the ground";
        EXPECT_LT(y, 1.0f) << rb->Name();
    }
    // Asleep it stays put.
    const engine::Vector3 hips = bodies[0]->GetTransform().Position();
    l.f.World().StepSeconds(1);
    // A sleeping body must not creep: over a whole second the hips may move by no more than a
    // ten-thousandth of a unit.
    EXPECT_NEAR(glm::distance(hips, bodies[0]->GetTransform().Position()), 0, 1e-4f);
}

TEST(Enemy, ADestroyedEnemyPutsTheTimeScaleBackToOne) {
    EnemyLevel l({{"standing", {3, 0, 20}}});
    ASSERT_TRUE(l.Loaded());
    l.f.World().Time().timeScale = 0.3f;
    engine::Destroy(&l.Enemy(0)->Object());
    // Destruction takes effect at the end of a frame, so the time scale can only be checked after
    // a step.
    l.f.World().Step(1);
    EXPECT_EQ(l.f.World().Time().timeScale, 1.0f);
}

TEST(Enemy, ABulletSentAtItMarksItUntilTheBulletIsGone) {
    EnemyLevel l({{"gunner", {3, 0, 20}}, {"standing", {-3, 0, 20}}});
    ASSERT_TRUE(l.Loaded());
    auto* gun = l.EnemyAs<Game::Enemies::EnemyGun>(0);
    EnemyBehaviour* target = l.Enemy(1);
    // Placed by hand, well away from both enemies, so it strikes neither and vanishes only when
    // the test destroys it.
    engine::SceneObject& shot = l.f.World().World().Instantiate(*gun->bulletPrefab, {0, 1, 10}, engine::QuatIdentity());
    auto* bullet = shot.GetComponent<Game::Props::Bullet>();
    ASSERT_NE(bullet, nullptr);
    EXPECT_FALSE(target->IsBullet());
    target->SetBullet(bullet);
    EXPECT_TRUE(target->IsBullet());
    engine::Destroy(&shot);
    EXPECT_TRUE(target->IsBullet()) << "until the destruction takes effect at the end of the frame";
    l.f.World().Step(1);
    // Nothing cleared the mark by a call; it ends with the bullet itself.
    EXPECT_FALSE(target->IsBullet());
}

TEST(Enemy, TheCharactersFistDraggedIntoItKnocksItOut) {
    // The enemy waits ahead of the running character's fist.
    EnemyLevel l({{"standing", {-0.4f, 0, 4.5f}}});
    ASSERT_TRUE(l.Loaded());
    EnemyBehaviour* e = l.Enemy(0);
    l.f.Player()->IsImmortal = true;
    StartPlay(l.f);
    const engine::Camera* camera = engine::Camera::Main(l.f.World().World());
    ASSERT_NE(camera, nullptr);
    // A reference to the live transform, so the conditions below read the fist's present place as
    // the character runs.
    const engine::Transform& fist = *l.f.Player()->GetTransform().Find("Fist");
    ASSERT_LT(fist.Position().z, 2) << "the flick starts well before the enemy";
    // The fist's punch is its own motion beside the character: the flick up the screen comes
    // as the enemy draws near, and the fist shoots forward into it at its full drag speed.
    ASSERT_TRUE(l.f.RunUntil([&] { return e->GetTransform().Position().z - fist.Position().z < 1.5f; }, 3.0));
    const engine::Vector3 s = camera->WorldToScreenPoint(fist.Position());
    // The press must land on the fist, and the screen point is taken just before it because the
    // character keeps moving. The second move repeats the same target, which holds the finger
    // there before the release.
    l.f.World().Script().Press({s.x, s.y}).MoveTo({s.x, s.y + 400}, 1).MoveTo({s.x, s.y + 400}, 60).Release();
    ASSERT_TRUE(l.f.RunUntil([&] { return !e->IsEnemyAlive(); }, 1.0))
        << "the fist never knocked it out; it is at z = " << fist.Position().z;
    EXPECT_TRUE(AllBonesTagged(*e, "EnemyInactive"));
    EXPECT_TRUE(l.f.Factory().CameraFollow()->shaker->IsShaking());
}

TEST(Enemy, OnlyADragDealsWithAnEnemyInTheWayTheFistAtRestPassesThroughIt) {
    // An enemy stands in the lane of both the character and its fist. Carried along at rest,
    // the fist reads as still beside the character: neither the fist's solid sphere
    // nor the arm reaching for it may shove the enemy aside, so it reaches the body and the level
    // fails. A flick of the finger knocks it out and the run goes on.
    for (const bool drag : {false, true}) {
        SCOPED_TRACE(drag ? "dragged" : "finger never down");
        EnemyLevel l({{"standing", {-0.3f, 0, 4.5f}}});
        ASSERT_TRUE(l.Loaded());
        EnemyBehaviour* e = l.Enemy(0);
        // The character is left mortal here, unlike in the test above, because failing the level
        // is the very outcome that tells the two cases apart.
        StartPlay(l.f);
        const engine::Transform& fist = *l.f.Player()->GetTransform().Find("Fist");
        ASSERT_LT(fist.Position().z, 2);
        if (drag) {
            const engine::Camera* camera = engine::Camera::Main(l.f.World().World());
            ASSERT_NE(camera, nullptr);
            ASSERT_TRUE(l.f.RunUntil([&] { return e->GetTransform().Position().z - fist.Position().z < 1.5f; }, 3.0));
            const engine::Vector3 s = camera->WorldToScreenPoint(fist.Position());
            l.f.World().Script().Press({s.x, s.y}).MoveTo({s.x, s.y + 400}, 1).MoveTo({s.x, s.y + 400}, 60).Release();
        }
        // Ends as soon as the level fails. For the dragged case false means that the full 2
        // seconds went by, time enough for the character to pass z = 6, beyond the enemy's 4.5.
        const bool failed = l.f.RunUntil([&] { return l.f.Level()->State() == Game::Level::GameState::Fail; }, 2.0);
        if (drag) {
            EXPECT_FALSE(failed);
            EXPECT_FALSE(e->IsEnemyAlive());
            EXPECT_GT(l.f.Player()->GetTransform().Position().z, 6) << "the character ran past where it stood";
        } else {
            EXPECT_TRUE(failed) << "the enemy never reached the character; it is at "
                                << e->GetTransform().Position().x << ", " << e->GetTransform().Position().z;
            EXPECT_TRUE(e->IsEnemyAlive());
            // The enemy has to be close to where it was placed: had it been pushed along, the
            // character might have met it only after a shove, which the failure alone would not
            // reveal.
            EXPECT_LT(glm::distance(e->GetTransform().Position(), engine::Vector3(-0.3f, 0, 4.5f)), 0.2f)
                << "the resting fist or the arm reaching for it shoved it aside";
        }
    }
}

TEST(Enemy, AHitGradedByThePunchThresholdsLogsItsStrengthAndKnocksOutFromTheLightGrade) {
    // The log line runs the force, the hard threshold, a colon and the light threshold together
    // without spaces: 12.5, 10 and 5 give "12.510:5". A force of exactly 5 knocks out with the
    // light sound, whereas a light punch from the arm only shoves.
    const struct {
        float force;
        bool knockedOut;
        const char* sound;
        const char* line;
    } cases[] = {
        {12.5f, true, "sounds/heavy_hit_enemy.wav", "Enemy Player: 12.510:5"},
        {5, true, "sounds/hit_enemy.wav", "Enemy Player: 510:5"},
        {4.5f, false, nullptr, "Enemy Player: 4.510:5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.force);
        EnemyLevel l({{"standing", {3, 0, 20}}});
        ASSERT_TRUE(l.Loaded());
        EnemyBehaviour* e = l.Enemy(0);
        e->impulseToHardPunch = 10;
        e->impulseToPunch = 5;
        // Set up before the hit, so that the line logged during the call is captured.
        engine::LogCapture log;
        e->TriggerRagdollPlayer({0, 0, c.force}, {3, 1, 19});
        EXPECT_TRUE(log.Contains(c.line));
        EXPECT_EQ(e->IsEnemyAlive(), !c.knockedOut);
        const auto sounds = l.Sounds();
        if (c.sound) {
            EXPECT_NE(std::find(sounds.begin(), sounds.end(), c.sound), sounds.end());
        } else {
            // Below the light threshold the strength is still logged, but nothing is heard and the
            // enemy lives.
            EXPECT_TRUE(sounds.empty());
        }
    }
}

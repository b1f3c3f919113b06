// The player character on the real game: what fails it, what does not, how it stops, where it
// runs, and the switch from animation to ragdoll.

#include <gtest/gtest.h>

#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/two_bone_ik.h"
#include "engine/physics/rigid_body.h"
#include "flow/states/game_idle_state.h"
#include "flow/states/game_play_state.h"
#include "game/level_fixture.h"
#include "game/player/rag_doll_controller.h"

using namespace Infrastructure::States;
using GameState = Game::Level::GameState;
using PlayerState = Game::Player::PlayerState;

namespace {
constexpr const char* kUpperArm = "Mannequin/Hips/Spine/Chest/UpperArm_L";
// The shoulder and the upper arm are siblings under the chest until the ragdoll switch makes the
// arm a child of the shoulder. From then on the upper arm's path no longer leads to it, so fetch
// the bone before the switch and keep the reference.
constexpr const char* kShoulder = "Mannequin/Hips/Spine/Chest/Shoulder_L";

engine::Transform& Bone(FlowFixture& f, const char* path) {
    engine::Transform* t = f.Player()->GetTransform().Find(path);
    EXPECT_NE(t, nullptr) << path;
    return *t;
}

// Writes a vector as a JSON array, to splice a position computed at run time into an object's
// description.
std::string Json(const engine::Vector3& v) {
    return "[" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + "]";
}
}  // namespace

TEST(Player, FailsOnlyWhenTouchedInPlayByEnemiesAndBulletsOrHitByABulletAnyway) {
    enum class Phase { Idle, Play, Stopped };
    enum class How { Touch, BulletHit };
    const struct {
        const char* name;
        const char* tag;
        bool immortal;
        Phase phase;
        How how;
        bool fails;
    } cases[] = {
        {"enemy touch in play", "Enemy", false, Phase::Play, How::Touch, true},
        {"bullet touch in play", "Bullet", false, Phase::Play, How::Touch, true},
        {"prop touch in play", "Prop", false, Phase::Play, How::Touch, false},
        {"enemy touch, immortal", "Enemy", true, Phase::Play, How::Touch, false},
        {"bullet touch, immortal", "Bullet", true, Phase::Play, How::Touch, false},
        {"enemy touch before play", "Enemy", false, Phase::Idle, How::Touch, false},
        {"enemy touch after StopGame", "Enemy", false, Phase::Stopped, How::Touch, false},
        {"BulletHit, immortal", "", true, Phase::Play, How::BulletHit, true},
        {"BulletHit before play", "", false, Phase::Idle, How::BulletHit, true},
        {"BulletHit after StopGame", "", false, Phase::Stopped, How::BulletHit, true},
    };
    // Each case needs its own fixture, since a failing one leaves the player a ragdoll and the
    // level failed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FlowFixture f;
        Game::Player* player = f.Player();
        player->IsImmortal = c.immortal;
        // The stopped phase also goes through the start of play: the player is stopped from a
        // running game, not from idle.
        if (c.phase != Phase::Idle) StartPlay(f);
        if (c.phase == Phase::Stopped) player->StopGame();
        ASSERT_EQ(f.In<GameIdleState>(), c.phase == Phase::Idle);
        if (c.how == How::Touch) {
            // Spawned one unit above the player's origin, so the block overlaps the character from
            // the start and no approach has to be simulated. Only the tag differs between the
            // touch cases, the other arguments stay fixed.
            const engine::Vector3 at = player->GetTransform().Position() + engine::Vector3(0, 1, 0);
            ASSERT_NE(f.World().Spawn(Block("Toucher", c.tag, "Enemy", Json(at))), nullptr);
            f.World().Step(4);
        } else {
            // No frame is stepped after this call, so the checks below also require the failure to
            // take effect at once.
            player->BulletHit();
        }
        EXPECT_EQ(player->State(), c.fails ? PlayerState::RagDoll : PlayerState::Animated);
        // The level's state is Play even in the cases that never leave the idle flow state or have
        // called StopGame. It tells failure from no failure, not whether the player is running.
        EXPECT_EQ(f.Level()->State(), c.fails ? GameState::Fail : GameState::Play);
    }
}

TEST(Player, APropThrownAtThePlayerNeitherFailsNorMovesIt) {
    FlowFixture f;
    StartPlay(f);
    Game::Player* player = f.Player();
    const engine::Vector3 start = player->GetTransform().Position();
    // A heavy crate flying at the runner from just ahead.
    const engine::Vector3 from = start + engine::Vector3(0, 1, 2.5f);
    engine::SceneObject* prop = f.World().Spawn(R"({ "name": "Crate", "tag": "Prop", "layer": "Prop", "position": )" +
                                                Json(from) + R"(, "components": [
        { "type": "RigidBody", "mass": 50, "useGravity": false }, { "type": "BoxCollider", "size": [0.6, 0.6, 0.6] } ] })");
    ASSERT_NE(prop, nullptr);
    f.World().Step(1);
    prop->GetComponent<engine::RigidBody>()->SetVelocity(engine::Vector3(0, 0, -15));
    // Reported by hand as well, so the player's answer to a strong push is tested regardless of
    // what the crate's own contact triggers.
    player->PropHit(engine::Vector3(0, 0, -5000), from);  // what a prop reports on contact
    f.World().StepSeconds(0.5);
    const engine::Vector3 now = player->GetTransform().Position();
    // Unhindered, the crate would cover 15 × 0.5 = 7.5 units and end 5 units behind the starting
    // point. Still being ahead of the runner means that it was stopped, so the checks below are
    // not passing for want of a collision.
    EXPECT_GT(prop->GetTransform().Position().z, now.z + 0.5f) << "the crate should have hit the player";
    EXPECT_NEAR(now.x, start.x, 1e-4f);
    EXPECT_NEAR(now.y, start.y, 1e-4f);
    // Half a second at the default speed is 0.5 × defaultSpeed; the bound leaves a tenth of that
    // as slack.
    EXPECT_GT(now.z - start.z, 0.45f * player->defaultSpeed) << "the runner keeps running";
    EXPECT_EQ(player->State(), PlayerState::Animated);
    EXPECT_EQ(f.Level()->State(), GameState::Play);
}

TEST(Player, StopGameStandsStillAtOnceWithTheAnimatorOnAndNotRunning) {
    FlowFixture f;
    Game::Player* player = f.Player();
    auto* animator = player->animator.Get();
    ASSERT_NE(animator, nullptr);
    EXPECT_FALSE(animator->Enabled()) << "no animation before play";
    StartPlay(f);
    f.World().StepSeconds(0.5);
    EXPECT_TRUE(animator->GetBool("isStart"));
    EXPECT_GT(animator->speed, 0);

    player->StopGame();
    // Read right after StopGame with no frame in between, so even one last frame of running would
    // show up in the comparison below.
    const float z = player->GetTransform().Position().z;
    f.World().Step(10);
    EXPECT_FLOAT_EQ(player->GetTransform().Position().z, z);
    // Stopping keeps the animator on and only clears the running flag, unlike the ragdoll switch,
    // which turns the animator off.
    EXPECT_TRUE(animator->Enabled());
    EXPECT_FALSE(animator->GetBool("isStart"));
}

TEST(Player, RunsAlongWorldForwardWhateverItsRotation) {
    FlowFixture f;
    Game::Player* player = f.Player();
    // Turned a quarter before play starts, so a player running along its own forward axis would
    // move in x and fail the check on `moved.x`.
    player->GetTransform().SetRotation(engine::Euler(engine::Vector3(0, 90, 0)));
    StartPlay(f);
    const engine::Vector3 start = player->GetTransform().Position();
    f.World().StepSeconds(1.0);
    const engine::Vector3 moved = player->GetTransform().Position() - start;
    EXPECT_NEAR(moved.x, 0, 1e-4f);
    EXPECT_NEAR(moved.y, 0, 1e-4f);
    EXPECT_GT(moved.z, 0.9f * player->defaultSpeed) << "at least the default speed for a second";
    EXPECT_EQ(player->Direction(), engine::Vector3(0, 0, 1));
}

TEST(Player, TheRagdollSwitchHangsTheArmFromTheShoulderAndFreesTheBones) {
    FlowFixture f;
    StartPlay(f);
    Game::Player* player = f.Player();
    auto* ragdoll = player->ragDollController.Get();
    ASSERT_NE(ragdoll, nullptr);
    engine::Transform& arm = Bone(f, kUpperArm);
    engine::Transform& shoulder = Bone(f, kShoulder);
    // The arm rig's solver lives on the upper arm.
    auto* ik = arm.Object().GetComponent<engine::TwoBoneIK>();
    // Added when the character has no solver there, so that the check that the switch disables it
    // always has one to look at.
    if (!ik) ik = &arm.Object().AddComponent<engine::TwoBoneIK>();
    // The arm must not hang from the shoulder yet, or the parent check after the hit would prove
    // nothing.
    ASSERT_NE(arm.Parent(), &shoulder);
    // World pose copied before the switch. Re-parenting that kept the local pose instead would
    // make the arm jump by the shoulder's offset.
    const engine::Vector3 armAt = arm.Position();
    const engine::Quaternion armRot = arm.Rotation();
    const float hipsY = Bone(f, "Mannequin/Hips").Position().y;

    // No frame runs between this call and the bone checks, so the whole switch has to happen
    // inside it: parent, solver, target, animator and bodies.
    player->BulletHit();
    EXPECT_EQ(arm.Parent(), &shoulder);
    EXPECT_LT(glm::length(arm.Position() - armAt), 1e-4f) << "the arm keeps its world pose";
    EXPECT_LT(engine::Angle(arm.Rotation(), armRot), 0.01f);
    EXPECT_FALSE(ik->Enabled());
    EXPECT_FALSE(ragdoll->target->ActiveSelf());
    EXPECT_FALSE(player->animator->Enabled());
    // An empty list would let the loop below pass without checking a single bone.
    ASSERT_FALSE(ragdoll->rbBones.empty());
    for (auto& bone : ragdoll->rbBones) {
        ASSERT_TRUE(bone);
        EXPECT_FALSE(bone->IsKinematic()) << bone->Object().Name();
    }

    f.World().StepSeconds(1.0);
    EXPECT_LT(Bone(f, "Mannequin/Hips").Position().y, hipsY - 0.3f) << "the body collapses";
}

TEST(Player, TheRagdollComesToRestAndSleepsSoonAfterAFatalTouch) {
    FlowFixture f;
    StartPlay(f);
    f.World().StepSeconds(0.5);
    Game::Player* player = f.Player();
    const auto& bones = player->ragDollController->rbBones;
    ASSERT_FALSE(bones.empty());
    player->BulletHit();

    // The body falls and lies down in under two seconds; within about three more it sleeps.
    auto allAsleep = [&] {
        // One bone still awake is enough to keep waiting. An empty list would count as asleep at
        // once, which the check before the hit rules out.
        for (auto& b : bones) {
            if (!b->IsSleeping()) return false;
        }
        return true;
    };
    ASSERT_TRUE(f.RunUntil(allAsleep, 5.0)) << "the ragdoll still moves 5 s after the fatal touch";
    // Positions are recorded only once all bones sleep, so the settling itself does not count as
    // movement.
    std::vector<engine::Vector3> at;
    for (auto& b : bones) at.push_back(b->Position());
    // And it stays put: nothing twitches later on.
    f.World().StepSeconds(5.0);
    for (size_t i = 0; i < bones.size(); ++i) {
        // Both checks are needed: a bone that woke, moved and fell asleep again would pass this
        // one and be caught only by its position.
        EXPECT_TRUE(bones[i]->IsSleeping()) << bones[i]->Object().Name();
        EXPECT_LT(glm::distance(bones[i]->Position(), at[i]), 1e-4f) << bones[i]->Object().Name();
    }
}

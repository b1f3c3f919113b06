// The level on the real game: progress, the final run, the finish, win and failure with their
// delay, and the passes that hand the level to its entities.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/scene/type_registry.h"
#include "flow/states/game_fail_state.h"
#include "flow/states/game_idle_state.h"
#include "flow/states/game_play_state.h"
#include "flow/states/game_win_state.h"
#include "game/camera/camera_follow.h"
#include "game/entity_contracts.h"
#include "game/player/speed_controller.h"
#include "level_fixture.h"

using namespace Infrastructure::States;
using GameState = Game::Level::GameState;

namespace {

// Counts the level's calls; stands for an enemy or a prop.
class LevelProbe : public Game::StartableBehaviour {
public:
    // Counting calls, rather than setting a flag, lets a test see a second call as well as a
    // missing one. The pointer is kept so that a test can check which level was handed over.
    void Init(Game::Level* l) override {
        ++inits;
        level = l;
    }
    bool IsPlay() const override { return playing; }
    void StartGame() override {
        ++starts;
        playing = true;
    }
    void StopGame() override {
        ++stops;
        playing = false;
    }
    // No fields are described, so the level's JSON names only the type and the counters start from
    // the defaults below.
    static void Describe(engine::TypeInfo<LevelProbe>&) {}

    int inits = 0, starts = 0, stops = 0;
    bool playing = false;
    Game::Level* level = nullptr;
};
// Registration lets level JSON create the probe through "type": "LevelProbe".
ENGINE_REGISTER_COMPONENT(LevelProbe)

void TeleportPlayer(FlowFixture& f, float z) {
    engine::Transform& t = f.Player()->GetTransform();
    // Only z changes. Keeping x and y leaves the player in its lane and at its height.
    t.SetPosition(engine::Vector3(t.Position().x, t.Position().y, z));
}

}  // namespace

TEST(Level, ProgressIsZeroAtTheStartOneAtTheFinishAndUnclampedBeyond) {
    TestWorld w;
    // Start at z = 2, finish at z = 12.
    engine::SceneObject* obj = w.Spawn(R"({ "name": "L", "components": [ { "type": "Level", "startPosition": [5, 3, 2],
        "finish": { "ref": "Finish#Finish" } } ],
        "children": [ { "name": "Finish", "position": [4, 1, 12], "components": [ { "type": "Finish" } ] } ] })");
    ASSERT_NE(obj, nullptr);
    auto* level = obj->GetComponent<Game::Level>();
    // Progress is the share of the way from start z to finish z: for z = 7, (7 - 2) / (12 - 2) =
    // 0.5, and for z = 17, 15 / 10 = 1.5. Start, finish and query differ in x and y, so a distance
    // measured in three dimensions would miss these values.
    const struct { float z, progress; } cases[] = {{2, 0}, {12, 1}, {7, 0.5f}, {-3, -0.5f}, {17, 1.5f}};
    for (const auto& c : cases) {
        // Only z matters.
        EXPECT_FLOAT_EQ(level->Progress(engine::Vector3(-9, 7, c.z)), c.progress) << "z = " << c.z;
    }
}

TEST(Level, TheFinalRunStartsOnlyWhenTheWayToTheFinishIsClearAndHoldsItsSpeedToTheFinish) {
    const struct { const char* name; std::string children; bool accelerates; } cases[] = {
        {"clear way", "", true},
        // Something stays in the volume just before the finish, beside the player's path.
        {"way never clear", "," + Block("Obstacle", "Untagged", "Enemy", "[3, 1, 29.5]"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FlowFixture f;
        // With the finish at 30 the clear-way volume is centred on z = 20 and 20 units long, so it
        // covers z = 10 to 30. The obstacle at 29.5 lies inside it, and at x = 3 it is still
        // within the 9-unit width.
        ASSERT_TRUE(LoadTestLevel(f, TestLevel(30, c.children)));
        Game::CameraFollow* camera = f.Factory().CameraFollow();
        StartPlay(f);
        ASSERT_TRUE(f.In<GamePlayState>());
        Game::Player* player = f.Player();
        const float finishSpeed = player->defaultSpeed * f.Level()->finishAcceleration;
        // Frame by frame from the start of the final run to the win: the player runs the whole
        // last stretch at the final-run speed, in the real character with its speed controller.
        float runStartZ = -1, lastZ = 0;
        int runFrames = 0, slowFrames = 0;
        const bool won = f.RunUntil(
            [&] {
                const float z = player->GetTransform().Position().z;
                // The frame that first sees the final run is not measured, because runStartZ is
                // set further down. Counting begins one frame later, when lastZ already holds a
                // position from the run.
                if (runStartZ >= 0) {
                    ++runFrames;
                    const float expected = finishSpeed * f.World().Time().deltaTime;
                    // The reported velocity must match exactly, while the distance covered gets a
                    // small tolerance for rounding. Checking both catches a player that claims the
                    // speed but is held back.
                    if (player->Velocity() != finishSpeed || std::abs((z - lastZ) - expected) > 1e-3f) ++slowFrames;
                }
                if (runStartZ < 0 && f.Level()->IsAccelerate()) runStartZ = z;
                lastZ = z;
                return f.Level()->State() == GameState::Win;
            },
            10);
        EXPECT_TRUE(won) << "the finish wins either way; the player is at z = "
                         << player->GetTransform().Position().z;
        EXPECT_EQ(f.Level()->IsAccelerate(), c.accelerates);
        EXPECT_EQ(camera->Following() == nullptr, c.accelerates) << "the camera lets go only for the final run";
        if (c.accelerates) {
            // The bound is 30 - 20 - 0.5 = 9.5, half a unit of slack before the last stretch
            // begins.
            EXPECT_GE(runStartZ, 30 - f.Level()->distanceAcceleration - 0.5f) << "it starts on the last stretch";
            // 20 units at 10 per second take 2 s: far more than one frame at the final speed.
            EXPECT_GT(runFrames, 60);
            // Zero slow frames has meaning only together with the frame count above, since a run
            // with no measured frames would also give zero.
            EXPECT_EQ(slowFrames, 0) << "frames of the last stretch not at the final-run speed, of " << runFrames;
        }
    }
}

TEST(Level, TheCharactersSpeedZonesCountWhatStandsOnTheRunwayButNotTheRunway) {
    using SpeedState = Game::SpeedController::State;
    const struct { const char* name; std::string children; SpeedState state; } cases[] = {
        {"empty runway", "", SpeedState::Accelerate},
        // A crate-sized block on the ground, 3 units ahead: in the inner zone from the start.
        {"block ahead", "," + Block("Crate", "Prop", "Prop", "[0, 0.25, 3]"), SpeedState::Default},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FlowFixture f;
        // With the finish at 60 the last 20 units begin at z = 40, far from where the player is
        // checked, so the final run cannot affect the speed multiplier.
        ASSERT_TRUE(LoadTestLevel(f, TestLevel(60, c.children)));
        auto* controller = f.Player()->GetComponent<Game::SpeedController>();
        ASSERT_NE(controller, nullptr);
        StartPlay(f);
        f.World().StepSeconds(0.1);
        // The block's near face is at z = 3 - 0.25 = 2.75. Staying below 2 shows the state was
        // read before the player reached it.
        ASSERT_LT(f.Player()->GetTransform().Position().z, 2.0f);
        EXPECT_EQ(controller->CurrentState(), c.state);
        EXPECT_FLOAT_EQ(f.Player()->SpeedMultiplier(), c.state == SpeedState::Accelerate ? controller->multiplier : 1.0f);
    }
}

TEST(Level, ThePlayerEnteringTheFinishTwiceWinsOnce) {
    FlowFixture f;
    ASSERT_TRUE(LoadTestLevel(f, TestLevel(12)));
    StartPlay(f);
    ASSERT_TRUE(f.RunUntil([&] { return f.Level()->State() == GameState::Win; }, 5));
    // Clear the outcome (as the restart button's step does) and run through the finish again.
    f.Level()->Restart();
    ASSERT_EQ(f.Level()->State(), GameState::Play);
    // The finish box spans z = 11.5 to 12.5, so z = 5 puts the player clearly outside, and the
    // frames that follow let physics see it there before it runs in again.
    TeleportPlayer(f, 5);
    f.World().Step(2);
    // Passing z = 14 proves the player crossed the whole finish box; otherwise the unchanged state
    // could mean it never arrived.
    ASSERT_TRUE(f.RunUntil([&] { return f.Player()->GetTransform().Position().z > 14; }, 5));
    f.World().Step(5);
    EXPECT_EQ(f.Level()->State(), GameState::Play) << "the second entry must not win again";
}

TEST(Level, OnlyThePlayerInPlayTriggersTheFinish) {
    // Something on the player's layer, so that the finish sees it; only the tag tells.
    const struct { const char* tag; GameState expected; } cases[] = {
        {"Prop", GameState::Play},
        {"Enemy", GameState::Play},
        {"Player", GameState::Win},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        FlowFixture f;
        ASSERT_TRUE(LoadTestLevel(f, TestLevel(40)));
        StartPlay(f);
        // The block appears inside the finish while the real player is still near the start, so a
        // win can come only from the block. The "Player" case shows that this setup does trigger
        // the finish when the tag fits.
        f.World().Spawn(Block("Intruder", c.tag, "Player", "[0, 1, 40]"));
        f.World().Step(4);
        EXPECT_EQ(f.Level()->State(), c.expected);
    }
}

TEST(Level, ThePlayerInTheFinishBeforePlayDoesNothingAndCanStillWinLater) {
    FlowFixture f;
    ASSERT_TRUE(LoadTestLevel(f, TestLevel(12)));
    TeleportPlayer(f, 12);
    f.World().StepSeconds(0.5);
    // Play is also the level's state before the game starts, so it means no outcome yet; the flow
    // state checked next tells idle from playing.
    EXPECT_EQ(f.Level()->State(), GameState::Play);
    EXPECT_TRUE(f.In<GameIdleState>());
    // The player is moved out first so that running in later counts as a new entry.
    TeleportPlayer(f, 0);
    StartPlay(f);
    EXPECT_TRUE(f.RunUntil([&] { return f.Level()->State() == GameState::Win; }, 5))
        << "the early visit must not use up the finish";
}

TEST(Level, AWinWithinTheFailureDelayWins) {
    FlowFixture f;
    StartPlay(f);
    f.Player()->BulletHit();
    ASSERT_EQ(f.Level()->State(), GameState::Fail);
    f.World().StepSeconds(0.5);
    f.Level()->Win();
    // This is 0.5 + 0.7 = 1.2 s after the hit but only 0.7 s after the win, so neither screen may
    // be showing.
    f.World().StepSeconds(0.7);  // past the failure's second
    EXPECT_FALSE(f.In<GameFailState>());
    EXPECT_FALSE(f.Shown("Canvas/FailLevelScreen"));
    f.World().StepSeconds(0.4);  // past the win's second
    EXPECT_TRUE(f.In<GameWinState>());
    // The default of 0 differs from the expected 2, so a preference that was never written fails
    // the check.
    EXPECT_EQ(f.Prefs().GetInt("level", 0), 2);
}

TEST(Level, AFailureAfterAWinIsIgnored) {
    FlowFixture f;
    StartPlay(f);
    f.Level()->Win();
    f.World().StepSeconds(0.5);
    f.Player()->BulletHit();
    EXPECT_EQ(f.Level()->State(), GameState::Win);
    f.World().StepSeconds(0.55);
    EXPECT_TRUE(f.In<GameWinState>());
    // Now 0.55 + 1.5 = 2.05 s have passed since the hit, so a failure that was wrongly scheduled
    // would have shown by now.
    f.World().StepSeconds(1.5);
    EXPECT_TRUE(f.In<GameWinState>());
    EXPECT_FALSE(f.Shown("Canvas/FailLevelScreen"));
}

TEST(Level, RestartDuringTheFailureDelayCancelsTheFailureScreen) {
    FlowFixture f;
    StartPlay(f);
    f.Player()->BulletHit();
    f.World().StepSeconds(0.5);
    f.TapOn("Canvas/GameScreen/RestartBtn");
    ASSERT_TRUE(f.In<GameIdleState>());
    // Two seconds after the hit in total, well past the one-second delay, so a timer that survived
    // the restart would have fired.
    f.World().StepSeconds(1.5);
    EXPECT_TRUE(f.In<GameIdleState>());
    EXPECT_FALSE(f.Shown("Canvas/FailLevelScreen"));
    EXPECT_TRUE(f.Shown("Canvas/MainScreen"));
    EXPECT_EQ(f.Level()->State(), GameState::Play) << "a fresh copy";
    EXPECT_EQ(f.Player()->State(), Game::Player::PlayerState::Animated);
}

TEST(Level, OnlyActiveEntitiesAreInitialisedStartedAndStopped) {
    // The fragment also closes the child object, so each name before it leaves its brace open. The
    // " ] }" after Deep closes Group's child list and Group itself.
    const std::string probe = R"(, "components": [ { "type": "LevelProbe" } ] })";
    FlowFixture f;
    ASSERT_TRUE(LoadTestLevel(
        f, TestLevel(60,
                     R"(, { "name": "Awake")" + probe +                          //
                         R"(, { "name": "Sleeper", "active": false)" + probe +  // inactive at Init
                         R"(, { "name": "Napper")" + probe +                    // deactivated before play
                         R"(, { "name": "Group", "children": [ { "name": "Deep")" + probe + " ] }",
                     R"(, { "type": "LevelProbe" })")));
    Game::Level* level = f.Level();
    const auto probeAt = [&](const std::string& path) {
        engine::Transform* t = path.empty() ? &level->GetTransform() : level->GetTransform().Find(path);
        return t ? t->Object().GetComponent<LevelProbe>() : nullptr;
    };
    // The lookup must find inactive objects too. Checking here keeps a mistyped path from becoming
    // a null dereference below.
    for (const char* path : {"", "Awake", "Sleeper", "Napper", "Group/Deep"}) ASSERT_NE(probeAt(path), nullptr) << path;

    // This falls between the Init pass at load and the start pass at the tap, which is why Napper
    // expects one init but no start or stop.
    probeAt("Napper")->Object().SetActive(false);
    StartPlay(f);
    ASSERT_TRUE(f.In<GamePlayState>());
    f.Level()->Win();
    f.World().StepSeconds(1.05);  // leaving play stops the entities
    ASSERT_TRUE(f.In<GameWinState>());

    const struct { const char* path; int inits, starts, stops; } cases[] = {
        {"", 1, 1, 1},         // the level root itself
        {"Awake", 1, 1, 1},
        {"Group/Deep", 1, 1, 1},
        {"Sleeper", 0, 0, 0},
        {"Napper", 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path[0] ? c.path : "root");
        LevelProbe* p = probeAt(c.path);
        EXPECT_EQ(p->inits, c.inits);
        EXPECT_EQ(p->starts, c.starts);
        EXPECT_EQ(p->stops, c.stops);
        // A probe that was skipped at Init still holds a null level, so the pointer is compared
        // only where an init is expected.
        if (c.inits) { EXPECT_EQ(p->level, level); }
    }
}

// The whole loop on the real scene: boot, start, run to the finish, win, next level, restart, fail.

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/haptics/haptics.h"
#include "engine/prefs/preferences.h"
#include "engine/scene/quit_notice.h"
#include "engine/ui/text.h"
#include "flow/managers/prefab_manager.h"
#include "flow/states/boot_state.h"
#include "flow/states/game_fail_state.h"
#include "flow/states/game_idle_state.h"
#include "flow/states/game_play_state.h"
#include "flow/states/game_win_state.h"
#include "flow/states/reset_state.h"
#include "flow_fixture.h"
#include "game/camera/camera_follow.h"
#include "game/game_events.h"
#include "services/data/progress.h"
#include "services/timer/i_timer_service.h"
#include "services/timer/timer.h"

#include <sqlite3.h>

#include <climits>

using namespace Infrastructure::States;

namespace {
constexpr const char* kStart = "Canvas/MainScreen/StartArea";

// A missing object and an object without a Text both give "<missing>", so a wrong path shows up as
// a failed comparison instead of a null dereference.
std::string LabelText(FlowFixture& f, const std::string& path) {
    engine::SceneObject* o = f.Find(path);
    auto* t = o ? o->GetComponent<engine::Text>() : nullptr;
    return t ? t->text : "<missing>";
}

// Waits out the main screen's show animation, then taps to start.
void StartPlay(FlowFixture& f) {
    f.World().StepSeconds(1.0);
    f.TapOn(kStart);
}
}  // namespace

TEST(GameFlow, BootEndsIdleWithOneLevelAndOnePlayerCopy) {
    FlowFixture f;
    ASSERT_TRUE(f.Booted());
    EXPECT_TRUE(f.In<GameIdleState>());
    EXPECT_EQ(f.World().Time().targetFrameRate, 120);
    EXPECT_EQ(f.World().Scene().FindObjectsOfType<Game::Level>().size(), 1u);
    EXPECT_EQ(f.World().Scene().FindObjectsOfType<Game::Player>().size(), 1u);
    EXPECT_TRUE(f.Shown("Canvas/MainScreen"));
    EXPECT_FALSE(f.Shown("Canvas/GameScreen"));
    EXPECT_EQ(f.Level()->Object().Name(), "Start1");
}

TEST(GameFlow, TapDuringTheShowAnimationIsIgnoredThenStartsPlay) {
    FlowFixture f;
    // Only the fixture's single frame has passed since the scene was loaded, so the show animation
    // is still running.
    f.TapOn(kStart);
    EXPECT_TRUE(f.In<GameIdleState>()) << "the main screen is still animating";
    StartPlay(f);
    EXPECT_TRUE(f.In<GamePlayState>());
    EXPECT_TRUE(f.Shown("Canvas/GameScreen"));
    EXPECT_TRUE(f.Player()->IsPlay());
    EXPECT_EQ(LabelText(f, "Canvas/GameScreen/LevelTextCurrent"), "LEVEL 1");
    EXPECT_NE(f.World().World().Find<engine::HapticsSystem>(), nullptr)
        << "play opens the vibration device as it starts, not at the first hit";
}

TEST(GameFlow, RunningToTheFinishWinsAndTheNextTapLoadsTheNextLevel) {
    FlowFixture f;
    f.Player()->IsImmortal = true;  // nobody punches the enemies in the way
    StartPlay(f);
    const float startZ = f.Player()->GetTransform().Position().z;
    ASSERT_TRUE(f.RunUntil([&] { return f.Level()->State() == Game::Level::GameState::Win; }, 60))
        << "the player never reached the finish; it is at z = " << f.Player()->GetTransform().Position().z;
    EXPECT_GT(f.Player()->GetTransform().Position().z, startZ + 50);
    EXPECT_TRUE(f.In<GamePlayState>()) << "the win waits a second";
    f.World().StepSeconds(1.05);
    ASSERT_TRUE(f.In<GameWinState>());
    EXPECT_TRUE(f.Shown("Canvas/CompleteLevelScreen"));
    EXPECT_EQ(LabelText(f, "Canvas/CompleteLevelScreen/Block/Level"), "LEVEL 1");
    EXPECT_EQ(f.Prefs().GetInt("level", 0), 2);
    EXPECT_EQ(f.Prefs().GetInt("money", 0), 30);

    f.World().StepSeconds(3.0);  // the next button accepts clicks once its animation is over
    // The screen counts what the win added: three stars lit, "+30", and the total it reached.
    EXPECT_EQ(LabelText(f, "Canvas/CompleteLevelScreen/Block/Score"), "+30");
    EXPECT_EQ(LabelText(f, "Canvas/CompleteLevelScreen/MoneyBlock/Money"), "30");
    for (const char* star : {"Star1On", "Star2On", "Star3On"})
        EXPECT_TRUE(f.Shown(std::string("Canvas/CompleteLevelScreen/Block/") + star)) << star;
    f.TapOn("Canvas/CompleteLevelScreen/NextBtn");
    EXPECT_TRUE(f.In<GameIdleState>());
    f.World().Step(1);
    EXPECT_EQ(f.Level()->Object().Name(), "Start2");
    EXPECT_EQ(f.World().Scene().FindObjectsOfType<Game::Level>().size(), 1u) << "the old copy is gone";
    EXPECT_EQ(LabelText(f, "Canvas/MainScreen/GemsPanel/GemsCounter"), "30");
}

TEST(GameFlow, EachLoadedLevelStartsWithTheCameraAtItsFollowPoseAndTheGameScreenReset) {
    FlowFixture f;
    ASSERT_TRUE(f.Booted());
    Game::CameraFollow* camera = f.Factory().CameraFollow();
    ASSERT_NE(camera, nullptr);
    // A win hides the in-game restart button; the camera is somewhere else entirely.
    f.World().Script().KeyPress(engine::Key::A);
    f.World().StepSeconds(1.2);
    ASSERT_TRUE(f.In<GameWinState>());
    ASSERT_FALSE(f.Shown("Canvas/GameScreen/RestartBtn") && f.Shown("Canvas/GameScreen"));
    camera->GetTransform().SetPosition(engine::Vector3(40, 30, -50));
    // The next level, with no frame in between: the camera jumped to its pose behind the player.
    f.Machine().Enter<ResetState>();
    ASSERT_TRUE(f.In<GameIdleState>());
    const engine::Vector3 want = f.Player()->GetTransform().Position() + f.Level()->cameraOffset;
    EXPECT_LT(glm::distance(camera->GetTransform().Position(), want), 1e-3f);
    f.World().StepSeconds(1.0);
    f.TapOn(kStart);
    ASSERT_TRUE(f.In<GamePlayState>());
    EXPECT_TRUE(f.Shown("Canvas/GameScreen/RestartBtn")) << "the reset gave the game screen its button back";
}

TEST(GameFlow, RestartDuringPlayReloadsTheSameLevel) {
    FlowFixture f;
    StartPlay(f);
    f.World().StepSeconds(2);
    // Shows that the character really has left the start, without which finding it near z = 0
    // after the restart would prove nothing.
    EXPECT_GT(f.Player()->GetTransform().Position().z, 5);
    engine::LogCapture log;
    f.TapOn("Canvas/GameScreen/RestartBtn");
    EXPECT_TRUE(log.Contains("ADSA"));
    EXPECT_TRUE(f.In<GameIdleState>());
    EXPECT_TRUE(f.Shown("Canvas/MainScreen"));
    f.World().Step(1);
    EXPECT_EQ(f.Level()->Object().Name(), "Start1");
    EXPECT_NEAR(f.Player()->GetTransform().Position().z, 0, 1e-3);
    // The fallback is 1, so this passes whether the key was never written or holds 1; what it
    // rules out is a restart that moves the player on to level 2.
    EXPECT_EQ(f.Prefs().GetInt("level", 1), 1);
}

TEST(GameFlow, KeyAWinsFromTheMainScreen) {
    FlowFixture f;
    f.World().Script().KeyPress(engine::Key::A);
    f.World().Step(2);
    // The level is won at once, without play having started; the screen and the saved progress are
    // checked after the delay.
    EXPECT_EQ(f.Level()->State(), Game::Level::GameState::Win);
    f.World().StepSeconds(1.05);
    EXPECT_TRUE(f.In<GameWinState>());
    EXPECT_EQ(f.Prefs().GetInt("level", 0), 2);
}

TEST(GameFlow, AQuitWhileAWinWaitsForItsScreenStoresTheWinFirst) {
    TempDir dir;
    for (const bool explicitQuit : {true, false}) {
        const std::string data = dir.Path(explicitQuit ? "quit" : "end");
        {
            FlowFixture f(data);
            ASSERT_TRUE(f.Booted());
            StartPlay(f);
            f.Level()->Win();
            f.World().StepSeconds(0.5);
            ASSERT_TRUE(f.In<GamePlayState>()) << "the win waits a second for its screen";
            // The app tells the game it quits (Escape, the window closing, a signal); a world that
            // simply ends (a headless run's last frame) does the same.
            if (explicitQuit) {
                f.World().World().Get<engine::QuitNotice>().Notify();
                EXPECT_TRUE(f.In<GameWinState>());
                EXPECT_EQ(f.Prefs().GetInt("level", 0), 2);
            }
        }
        engine::PreferenceStore store(engine::Preferences::FileIn(data));
        EXPECT_EQ(store.GetInt("level"), 2) << (explicitQuit ? "quit" : "end");
        EXPECT_EQ(store.GetInt("money"), 30) << (explicitQuit ? "quit" : "end");
    }
    // A quit during a pending failure stores nothing new.
    const std::string data = dir.Path("fail");
    {
        FlowFixture f(data);
        StartPlay(f);
        f.Level()->Fail();
        f.World().StepSeconds(0.5);
    }
    engine::PreferenceStore store(engine::Preferences::FileIn(data));
    EXPECT_EQ(store.GetInt("level", 1), 1);
    EXPECT_EQ(store.GetInt("money"), 0);
}

TEST(GameFlow, AStoreHeldByAnotherProgramAtTheStartSavesOnceFreedAndTheScreenSaysSo) {
    TempDir dir;
    const std::string file = engine::Preferences::FileIn(dir.Path());
    {
        engine::PreferenceStore s(file);
        s.SetInt("isSound", 1);
        ASSERT_TRUE(s.Save());
    }
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        FlowFixture f(dir.Path());
        ASSERT_TRUE(f.Booted());
        EXPECT_EQ(LabelText(f, "Canvas/Notice/Reason"), "Another program is using the save file.");
        f.World().StepSeconds(5.5);
        // Wins the level at once (the A key), waits out the screen and goes on to the next.
        const auto winAndGoOn = [&] {
            f.World().Script().KeyPress(engine::Key::A);
            f.World().StepSeconds(1.2);
            if (!f.In<GameWinState>()) return false;
            f.World().StepSeconds(3.0);  // the next button's animation
            f.TapOn("Canvas/CompleteLevelScreen/NextBtn");
            return f.In<GameIdleState>();
        };
        // Still held: a win and the next level's load save nothing, and say nothing new.
        ASSERT_TRUE(winAndGoOn());
        EXPECT_FALSE(f.Shown("Canvas/Notice"));

        sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(holder);
        ASSERT_TRUE(winAndGoOn());
        EXPECT_TRUE(f.Shown("Canvas/Notice"));
        EXPECT_EQ(LabelText(f, "Canvas/Notice/Title"), "PROGRESS IS SAVED AGAIN");
        // Saved on disk now, before the game ends: both wins.
        engine::PreferenceStore other(file);
        EXPECT_EQ(other.GetInt("level"), 3);
        EXPECT_EQ(other.GetInt("money"), 60);
    }
}

TEST(GameFlow, AnEnemyInThePathFailsThePlayerAndRestartReloadsTheLevel) {
    FlowFixture f;
    // A level whose runway holds an enemy-tagged body right ahead of the start.
    auto blocked = f.World().Parse(R"({
        "name": "Blocked",
        "components": [ { "type": "Level", "finish": { "ref": "Finish#Finish" },
                          "checkToFinish": { "ref": "ClearWay#TriggerCounter" } } ],
        "children": [
          { "name": "Ground", "position": [0, -0.5, 20], "components": [ { "type": "BoxCollider", "size": [10, 1, 60] } ] },
          { "name": "Enemy", "tag": "Enemy", "layer": "Enemy", "position": [0, 1, 20], "components": [
              { "type": "RigidBody", "mass": 1, "isKinematic": true },
              { "type": "CapsuleCollider", "radius": 0.4, "height": 1.8 } ] },
          { "name": "Finish", "position": [0, 1, 40], "components": [
              { "type": "BoxCollider", "isTrigger": true, "size": [10, 2, 1] }, { "type": "Finish" } ] },
          { "name": "ClearWay", "position": [0, 1, 30], "components": [
              { "type": "BoxCollider", "isTrigger": true, "size": [10, 2, 1] }, { "type": "TriggerCounter" } ] }
        ] })");
    ASSERT_TRUE(blocked);
    auto* prefabs = Infrastructure::Managers::PrefabManager::instance(f.World().World());
    prefabs->StartLevels[0].tmpl = blocked;
    f.Machine().Enter<ResetState>();
    f.World().Step(1);
    ASSERT_EQ(f.Level()->Object().Name(), "Blocked");

    StartPlay(f);
    ASSERT_TRUE(f.RunUntil([&] { return f.Level()->State() == Game::Level::GameState::Fail; }, 8));
    // The touch fails it, not the enemy entering the speed zones ahead of the character.
    EXPECT_GT(f.Player()->GetTransform().Position().z, 20 - 1.5f);
    EXPECT_EQ(f.Player()->State(), Game::Player::PlayerState::RagDoll);
    EXPECT_FALSE(f.Shown("Canvas/FailLevelScreen"));
    f.World().StepSeconds(1.05);
    EXPECT_TRUE(f.In<GameFailState>());
    EXPECT_TRUE(f.Shown("Canvas/FailLevelScreen"));

    f.World().StepSeconds(0.5);
    f.TapOn("Canvas/FailLevelScreen/RestartLevelBtn");
    EXPECT_TRUE(f.In<GameIdleState>());
    f.World().Step(1);
    EXPECT_EQ(f.Level()->Object().Name(), "Blocked");
    EXPECT_EQ(f.Prefs().GetInt("level", 1), 1);
    // After a fail and a retry the main screen is the one screen up.
    for (const char* s : {"Canvas/GameScreen", "Canvas/CompleteLevelScreen", "Canvas/FailLevelScreen"}) {
        EXPECT_FALSE(f.Shown(s)) << s;
    }
    EXPECT_TRUE(f.Shown("Canvas/MainScreen"));
}

TEST(GameFlow, WinningTheLastLevelNumberKeepsItAndTheGameGoesOn) {
    TempDir dir;
    {
        engine::PreferenceStore store(engine::Preferences::FileIn(dir.Path()));
        store.SetInt("level", Infrastructure::Progress::kMaxLevel);
        store.SetInt("money", INT32_MAX - 10);
        ASSERT_TRUE(store.Save());
    }
    FlowFixture f(dir.Path());
    ASSERT_TRUE(f.In<GameIdleState>());
    f.World().Script().KeyPress(engine::Key::A);
    f.World().Step(2);
    f.World().StepSeconds(1.05);
    ASSERT_TRUE(f.In<GameWinState>());
    EXPECT_EQ(f.Prefs().GetInt("level", 0), Infrastructure::Progress::kMaxLevel);
    EXPECT_EQ(f.Prefs().GetInt("money", 0), INT32_MAX) << "money stops at the largest sum";
    f.World().StepSeconds(2.5);  // one star for the 10 it could still add
    f.TapOn("Canvas/CompleteLevelScreen/NextBtn");
    EXPECT_TRUE(f.In<GameIdleState>());
    f.World().Step(1);
    ASSERT_NE(f.Level(), nullptr);
    EXPECT_EQ(f.World().Scene().FindObjectsOfType<Game::Level>().size(), 1u);
}

TEST(GameFlow, AResetDropsTheLevelsUnnamedTimersAndKeepsTheNamedOnes) {
    FlowFixture f;
    auto& timers = f.Service<Services::Timer::ITimerService>();
    // The two calls differ in the leading name alone, so the name decides which timer survives the
    // reset.
    Services::Timer::Timer* named = timers.Create("Shared", 1, false, true);
    Services::Timer::Timer* unnamed = timers.Create(1, false, true);
    ASSERT_NE(named, nullptr);
    ASSERT_NE(unnamed, nullptr);
    // A Ref tests false once its object is destroyed. The raw timer pointer could not be used for
    // that check, as it would dangle after the reset.
    engine::Ref<engine::SceneObject> unnamedObject = &unnamed->Object();
    StartPlay(f);
    f.TapOn("Canvas/GameScreen/RestartBtn");  // restart: the reset runs and the level loads again
    ASSERT_TRUE(f.In<GameIdleState>());
    f.World().Step(1);
    EXPECT_FALSE(unnamedObject) << "the old level's timer goes with the reset";
    // Compares pointers, so a new timer made under the same name would not pass.
    EXPECT_EQ(timers.Get("Shared"), named) << "named timers outlive levels";
}

TEST(GameFlow, ProgressThatWillNotBeSavedIsToldOnScreenForAFewSeconds) {
    {
        // This game runs in a fresh folder of its own and is gone before the second one boots.
        FlowFixture f;
        EXPECT_FALSE(f.Shown("Canvas/Notice")) << "a store that saves says nothing";
    }
    TempDir dir;
    // Another running copy holds the data folder.
    engine::PreferenceStore other(engine::Preferences::FileIn(dir.Path()));
    // Makes sure this store really got the file. It stays alive to the end of the test, so the
    // game booted next finds the folder taken.
    ASSERT_EQ(other.GetMode(), engine::PreferenceStore::Mode::File);
    FlowFixture f(dir.Path());
    ASSERT_TRUE(f.Booted());
    EXPECT_TRUE(f.Shown("Canvas/Notice"));
    EXPECT_EQ(LabelText(f, "Canvas/Notice/Title"), "PROGRESS WON'T BE SAVED");
    EXPECT_EQ(LabelText(f, "Canvas/Notice/Reason"), "Another copy of the game is running.");
    EXPECT_TRUE(f.Shown("Canvas/MainScreen")) << "the game goes on under it";
    // Long enough for the notice to have hidden itself, with no tap to dismiss it.
    f.World().StepSeconds(5.5);
    EXPECT_FALSE(f.Shown("Canvas/Notice"));
}

// The level and the screens only report (Game::GameEvents); the state machine hears each event
// and decides where the game goes.
TEST(GameFlow, TheGamesEventsMoveTheFlow) {
    FlowFixture f;
    ASSERT_TRUE(f.Booted());
    auto& events = f.World().World().Get<Game::GameEvents>();
    f.World().StepSeconds(1.0);  // the main screen's show animation
    events.playAsked.Invoke();
    ASSERT_TRUE(f.In<GamePlayState>());

    // Progress from the level reaches the in-game screen through the flow.
    std::vector<float> heard;
    const auto token = events.progress.Subscribe([&heard](float p) { heard.push_back(p); });
    f.World().StepSeconds(0.5);
    events.progress.Unsubscribe(token);
    ASSERT_FALSE(heard.empty());
    EXPECT_NEAR(heard.back(), f.Level()->Progress(f.Player()->GetTransform().Position()), 0.05f);

    // The level's win is reported a second later; until then the flow stays in play.
    int won = 0;
    const auto wonToken = events.won.Subscribe([&won] { ++won; });
    f.Level()->Win();
    f.World().StepSeconds(0.5);
    EXPECT_EQ(won, 0);
    EXPECT_TRUE(f.In<GamePlayState>());
    f.World().StepSeconds(0.6);
    EXPECT_EQ(won, 1);
    events.won.Unsubscribe(wonToken);
    ASSERT_TRUE(f.In<GameWinState>());

    // The completion screen's request for the next level: a fresh copy of level 2, idle.
    events.nextAsked.Invoke();
    EXPECT_TRUE(f.In<GameIdleState>());
    EXPECT_EQ(f.Prefs().GetInt("level", 0), 2);
    f.World().Step(1);

    // A failure, then the fail screen's retry: the level reports the restart, the game starts over.
    events.playAsked.Invoke();
    ASSERT_TRUE(f.In<GamePlayState>());
    events.failed.Invoke();
    ASSERT_TRUE(f.In<GameFailState>());
    engine::LogCapture log;
    events.restartAsked.Invoke();
    EXPECT_TRUE(log.Contains("result: restart"));
    EXPECT_TRUE(f.In<GameIdleState>());
    EXPECT_EQ(f.Prefs().GetInt("level", 0), 2) << "a retry plays the same level";
}

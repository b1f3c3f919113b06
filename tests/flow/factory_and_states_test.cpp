// The factory's counters, the demo switch and the cached camera follower; the exits the state
// machine runs on boot and through a cycle.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/anim/animator.h"
#include "engine/core/assert.h"
#include "engine/core/log.h"
#include "flow/managers/prefab_manager.h"
#include "services/project_manager.h"
#include "flow/states/boot_state.h"
#include "flow/states/game_idle_state.h"
#include "flow/states/game_play_state.h"
#include "flow/states/game_win_state.h"
#include "flow/states/load_state.h"
#include "flow/states/reset_state.h"
#include "flow_fixture.h"
#include "game/camera/camera_follow.h"

using Infrastructure::Managers::PrefabManager;
using Infrastructure::Managers::ProjectManager;
using namespace Infrastructure::States;

// The loop number is (n + 1) / 17 when that divides evenly: 16 gives 17 / 17 = 1 and 33 gives 34 /
// 17 = 2. With 5 or 17 the sums are 6 and 18, so nothing is written and GetLoop reads 0.
TEST(GameFactory, LevelLoopIsWrittenOnEveryLoadOnlyWhenTheListLengthPlusOneIsAMultipleOf17) {
    const struct { int n; bool written; int loop; } cases[] = {{5, false, 0}, {16, true, 1}, {33, true, 2}, {17, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "n = " << c.n);
        FlowFixture f;
        PrefabManager* prefabs = PrefabManager::instance(f.World().World());
        const engine::TemplateRef one = prefabs->Levels.at(0);
        // The same template fills all n places, so the cases differ in the list's length alone.
        prefabs->Levels.assign(size_t(c.n), one);
        // A key left by an earlier load would make HasKey true whatever the loads below do.
        f.Prefs().DeleteKey("LevelLoop");
        for (int level : {1, 4, 4 + c.n, 40}) {
            ASSERT_NE(f.Factory().LoadLevel(level), nullptr) << "level " << level;
            EXPECT_EQ(f.Prefs().HasKey("LevelLoop"), c.written) << "level " << level;
            EXPECT_EQ(ProjectManager::GetLoop(f.World().World()), c.loop) << "level " << level;
        }
    }
}

TEST(GameFactory, TheDemoSwitchPlaysTheDemoForEveryLevelNumber) {
    FlowFixture f;
    PrefabManager* prefabs = PrefabManager::instance(f.World().World());
    prefabs->isDemo = true;
    const int S = int(prefabs->StartLevels.size());
    // The level count is the number less the start levels less one, so it is negative while start
    // levels last. With S = 3, level 1 gives -3, level S + 1 gives 0 and level S + 7 gives 6.
    for (int level : {1, 2, S + 1, S + 7, 40}) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        engine::SceneObject* copy = f.Factory().LoadLevel(level);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->Name(), "Demo");
        EXPECT_EQ(f.Level(), copy->GetComponent<Game::Level>());
        EXPECT_EQ(ProjectManager::GetLevelCount(f.World().World()), level - S - 1);
        EXPECT_EQ(f.Level()->Number(), level - S - 1);
    }
    EXPECT_EQ(f.Factory().LoadLevel(0), nullptr) << "below 1 there is no level, demo or not";
}

TEST(GameFactory, TheCameraFollowerIsLookedUpOnce) {
    FlowFixture f;
    Game::CameraFollow* first = f.Factory().CameraFollow();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Object().Name(), "CameraRig") << "found on a parent of the main camera";
    // Another camera becomes the main one; the factory keeps the first.
    engine::SceneObject* oldCamera = f.World().Scene().FindWithTag("MainCamera");
    ASSERT_NE(oldCamera, nullptr);
    // The old camera has to lose the tag first. With two objects tagged MainCamera a fresh lookup
    // might still find the old rig, and the test would pass without any caching.
    oldCamera->SetTag("Untagged");
    engine::SceneObject& other = f.World().Create("OtherRig");
    other.AddComponent<Game::CameraFollow>();
    // The camera hangs under OtherRig, the same shape in which the first follower was found, so a
    // repeated lookup would return the other follower and fail the check.
    f.World().Create("OtherCamera", &other.GetTransform()).SetTag("MainCamera");
    EXPECT_EQ(f.Factory().CameraFollow(), first);
}

TEST(GameStateMachine, BootExitsBootResetAndLoadOnceAndACycleExitsEachStateItLeaves) {
    FlowFixture f;
    auto& m = f.Machine();
    EXPECT_TRUE(m.IsIn<GameIdleState>());
    EXPECT_EQ(m.ExitCount<BootState>(), 1);
    EXPECT_EQ(m.ExitCount<ResetState>(), 1);
    EXPECT_EQ(m.ExitCount<LoadState>(), 1);
    EXPECT_EQ(m.ExitCount<GameIdleState>(), 0);

    // Win straight from the main screen with the keyboard shortcut: no play state in between.
    f.World().Script().KeyPress(engine::Key::A);
    f.World().StepSeconds(1.1);
    ASSERT_TRUE(m.IsIn<GameWinState>());
    EXPECT_EQ(m.ExitCount<GameIdleState>(), 1);
    EXPECT_EQ(m.ExitCount<GamePlayState>(), 0);
    EXPECT_FALSE(f.Player()->IsPlay());
    EXPECT_FALSE(f.Player()->animator->GetBool("isStart"));
    EXPECT_FALSE(f.Level()->IsPlay()) << "the level was never started";
    EXPECT_TRUE(f.Shown("Canvas/CompleteLevelScreen"));
    // The next level number is already stored on entering the win state, before the reset below.
    EXPECT_EQ(f.Prefs().GetInt("level", 0), 2);

    // No step runs between this call and the checks, so Reset, Load and Idle follow one another
    // inside the single Enter. That is why the Reset and Load exits go from 1 to 2 while Boot
    // stays at 1.
    m.Enter<ResetState>();  // what the next-level button does
    EXPECT_TRUE(m.IsIn<GameIdleState>());
    EXPECT_EQ(m.ExitCount<GameWinState>(), 1);
    EXPECT_EQ(m.ExitCount<ResetState>(), 2);
    EXPECT_EQ(m.ExitCount<LoadState>(), 2);
    EXPECT_EQ(m.ExitCount<BootState>(), 1);
    f.World().Step(1);
    EXPECT_EQ(f.Level()->Object().Name(), "Start2");
}

namespace {
// A state no machine has in its table.
class NowhereState : public Interfaces::IState {
public:
    void Enter() override {}
    void Exit() override {}
};
}  // namespace

TEST(GameStateMachineDeathTest, AStateNotInTheTableStopsATestBuild) {
    FlowFixture f;
    ASSERT_TRUE(f.Booted());
    // The statement runs in a child process, so this process and its fixture carry on unharmed.
    // The pattern leaves room for whatever precedes the class name in the printed type.
    EXPECT_DEATH(f.Machine().Enter<NowhereState>(), "assertion failed: .*state .*NowhereState is not in the state table");
}

TEST(GameStateMachine, AStateNotInTheTableWhereAssertsOnlyLogLeavesTheCurrentStateAlone) {
    FlowFixture f;
    ASSERT_TRUE(f.Booted());
    ASSERT_TRUE(f.In<GameIdleState>());
    // Taken before the call so that the check compares against it: a refused Enter must not run
    // the current state's Exit either.
    const int exits = f.Machine().ExitCount<GameIdleState>();
    engine::SetAssertsFatal(false);
    engine::LogCapture log;
    f.Machine().Enter<NowhereState>();
    // Restored straight after the call, with no ASSERT between that could return early and leave
    // asserts non-fatal for the tests that follow.
    engine::SetAssertsFatal(true);
    EXPECT_TRUE(f.In<GameIdleState>());
    EXPECT_EQ(f.Machine().ExitCount<GameIdleState>(), exits);
    EXPECT_TRUE(log.Contains("is not in the state table"));
}

TEST(PrefabManager, ContentTheFactoryCannotUseIsALoadErrorNamingTheField) {
    const struct { const char* name; const char* fields; const char* error; } cases[] = {
        {"empty Levels", R"("StartLevels": [{"template": "levels/start-1"}], "Levels": [])",
         "components[0] (PrefabManager).Levels: expected at least one level template"},
        {"no Levels at all", R"("StartLevels": [{"template": "levels/start-1"}])",
         "components[0] (PrefabManager).Levels: expected at least one level template"},
        {"demo switch without a demo", R"("isDemo": true, "Levels": [{"template": "levels/start-1"}])",
         "components[0] (PrefabManager).Demo: expected a level template, since isDemo is set"},
        {"a level file that is not there", R"("Levels": [{"template": "levels/start-1"}, {"template": "levels/nowhere"}])",
         "components[0] (PrefabManager).Levels[1]: content/templates/levels/nowhere.json: not found (template \"levels/nowhere\")"},
        {"a start level named outside templates/", R"("StartLevels": [{"template": "../scene"}], "Levels": [{"template": "levels/start-1"}])",
         "components[0] (PrefabManager).StartLevels[0]: template name \"../scene\" is not a path under templates/"},
        {"a player without a Player component", R"("Levels": [{"template": "levels/start-1"}], "Player": {"template": "levels/demo"})",
         "components[0] (PrefabManager).Player: template \"levels/demo\" has no Player component on its root"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        // Each case gets a valid player unless it names its own, so the only fault in the document
        // is the one under test. The added text starts with a comma because it is appended to the
        // case's fields.
        const std::string player = std::string(c.fields).find("\"Player\"") == std::string::npos
                                       ? R"(, "Player": {"template": "characters/player"})"
                                       : "";
        auto r = w.World().GetAssets().Parse(
            std::string(R"({ "name": "Managers", "components": [ { "type": "PrefabManager", )") + c.fields + player + " } ] }",
            "scene_under_test.json");
        ASSERT_FALSE(r.Ok());
        // The whole message is compared, so the file name, the component index and the field are
        // all pinned. List indices count from 0: the second entry of Levels is reported as
        // Levels[1].
        EXPECT_EQ(r.Error(), std::string("scene_under_test.json: ") + c.error);
    }
    TestWorld w;
    // The counterpart to the cases above: the demo switch with a demo present, one level and a
    // player. StartLevels is absent, which is accepted.
    auto good = w.World().GetAssets().Parse(
        R"({ "name": "Managers", "components": [ { "type": "PrefabManager", "isDemo": true, "Demo": {"template": "levels/demo"},
             "Levels": [{"template": "levels/period-1"}], "Player": {"template": "characters/player"} } ] })",
        "scene_under_test.json");
    EXPECT_TRUE(good.Ok()) << good.Error();
}

TEST(PrefabManager, TheBootLoadsOnlyTheLevelItShowsAndALevelTemplateIsCheckedWhenFirstPlayed) {
    FlowFixture f;
    ASSERT_TRUE(f.Booted());
    PrefabManager* prefabs = PrefabManager::instance(f.World().World());
    ASSERT_GE(prefabs->StartLevels.size(), 2u);
    // A lazy reference tests true once its template is loaded. Level numbers start at 1, so level
    // 2 below is StartLevels[1].
    EXPECT_TRUE(prefabs->StartLevels[0]) << "the level on the main screen";
    EXPECT_FALSE(prefabs->StartLevels[1]) << "not played yet";
    for (const auto& level : prefabs->Levels) EXPECT_FALSE(level) << level.name;
    ASSERT_NE(f.Factory().LoadLevel(2), nullptr);
    EXPECT_TRUE(prefabs->StartLevels[1]);
    // Checked before the bad template is put in, so that the quit seen later can only come from
    // it.
    EXPECT_FALSE(f.World().World().QuitRequested());

    // A template without a Level component on its root: reported with the field when played,
    // and the game quits with exit code 1.
    prefabs->StartLevels[1] = engine::LazyTemplateRef();
    prefabs->StartLevels[1].name = "enemies/standing";
    engine::LogCapture log;
    EXPECT_EQ(f.Factory().LoadLevel(2), nullptr);
    EXPECT_TRUE(log.Contains("PrefabManager.StartLevels[1]: template \"enemies/standing\" has no Level component on its root"));
    EXPECT_TRUE(f.World().World().QuitRequested());
    EXPECT_EQ(f.World().World().ExitCode(), 1);
}

TEST(PrefabManager, ALevelThatExpandsToTooManyObjectsIsRefusedNamingTheTemplateThatFillsIt) {
    FlowFixture f;
    ASSERT_TRUE(f.Booted());
    PrefabManager* prefabs = PrefabManager::instance(f.World().World());
    // A shipped level with a thousand more barrels: each is a few objects, and no single file
    // reaches the cap of one template.
    std::ifstream in(std::string(SPRINGFIST_SOURCE_DIR) + "/content/templates/levels/start-2.json");
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t children = text.find("\"children\": [");
    // The search needs this exact spacing in the level file. Without the check, a miss would send
    // npos into the insert position.
    ASSERT_NE(children, std::string::npos);
    std::string barrels;
    // Each entry ends in a comma because the block goes in front of the level's existing children;
    // with an empty list there, the last comma would break the JSON. The thousand copies pass the
    // cap of 5000 only while a barrel expands to roughly five objects, so a much slimmer barrel
    // needs a higher count.
    for (int i = 0; i < 1000; ++i) barrels += R"({"instance": "props/barrel", "position": [0, 0, )" + std::to_string(i) + "]},";
    text.insert(children + std::strlen("\"children\": ["), barrels);
    auto big = f.World().World().GetAssets().Parse(text, "levels/big");
    // Parsing succeeds: the total over nested templates is refused only when the level is loaded.
    ASSERT_TRUE(big.Ok()) << big.Error();
    // This reference already carries its parsed template, so no file named levels/big has to
    // exist.
    prefabs->StartLevels[1] = engine::LazyTemplateRef(engine::TemplateRef{big.Value(), "levels/big"});
    engine::LogCapture log;
    EXPECT_EQ(f.Factory().LoadLevel(2), nullptr);
    // Exactly one error is required, which also makes Lines()[0] valid in the messages below.
    ASSERT_EQ(log.Count(engine::LogType::Error), 1);
    EXPECT_TRUE(log.Contains("PrefabManager.StartLevels[1]: level \"levels/big\" expands to ")) << log.Lines()[0].text;
    EXPECT_TRUE(log.Contains(" objects, more than the 5000 a level may hold; ")) << log.Lines()[0].text;
    EXPECT_TRUE(log.Contains(" copies of \"props/barrel\"")) << log.Lines()[0].text;
    EXPECT_TRUE(f.World().World().QuitRequested());
    EXPECT_EQ(f.World().World().ExitCode(), 1);
    // The shipped levels stay well below the cap.
    for (auto* list : {&prefabs->StartLevels, &prefabs->Levels}) {
        for (size_t i = 0; i < list->size(); ++i) {
            // This slot still holds the oversized level put there above.
            if (list == &prefabs->StartLevels && i == 1) continue;
            const engine::Result<void> loaded = prefabs->LoadLevelTemplate((*list)[i], (*list)[i].name);
            EXPECT_TRUE(loaded) << loaded.Error();
        }
    }
}

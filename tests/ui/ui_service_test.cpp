// The UI service on the real scene: which screens show together, what a repeated show does,
// the progress bar and the in-game restart.

#include <gtest/gtest.h>

#include <functional>

#include "flow/states/game_fail_state.h"
#include "flow/states/game_idle_state.h"
#include "flow/states/game_play_state.h"
#include "screen_fixture.h"
#include "engine/ui/slider.h"
#include "ui/elements/progress_bar.h"

using namespace Infrastructure::States;

namespace {
// Paths are looked up by object name from the canvas down, so renaming an object in the scene
// means editing them here. Label answers a bad path with a "<missing ...>" string, but Anchored,
// Scale and ActiveSelf dereference the result of Find without checking it.
constexpr const char* kMain = "Canvas/MainScreen";
constexpr const char* kSettings = "Canvas/SettingsScreen";
constexpr const char* kTitle = "Canvas/MainScreen/GameTitle";
constexpr const char* kPrompt = "Canvas/MainScreen/TapToStart";
constexpr const char* kGems = "Canvas/MainScreen/GemsPanel";
constexpr const char* kGear = "Canvas/MainScreen/SettingBtn";

// The main screen's show animation lasts 1.5 × its base duration (0.45 s in the layout).
constexpr double kMainShow = 0.675;
}  // namespace

// No time is stepped and nothing is tapped first, so this checks the state that booting alone
// leaves behind.
TEST(UIService, BootShowsOnlyTheMainScreen) {
    ScreenFixture f;
    for (const char* s : {"Canvas/GameScreen", "Canvas/CompleteLevelScreen", "Canvas/FailLevelScreen", kSettings}) {
        EXPECT_FALSE(f.Shown(s)) << s;
    }
    EXPECT_TRUE(f.Shown(kMain));
}

TEST(UIService, EachShowLeavesOnlyItsOwnScreenUpWhateverWasShownBefore) {
    const char* screens[] = {kMain, "Canvas/GameScreen", "Canvas/CompleteLevelScreen", "Canvas/FailLevelScreen"};
    const struct {
        const char* shown;
        std::function<void(Services::UI::UIService&)> show;
    } cases[] = {
        {kMain, [](Services::UI::UIService& ui) { ui.ShowMainScreen(); }},
        {"Canvas/GameScreen", [](Services::UI::UIService& ui) { ui.ShowGameScreen(); }},
        {"Canvas/CompleteLevelScreen", [](Services::UI::UIService& ui) { ui.ShowCompleteLevelScreen(); }},
        {"Canvas/FailLevelScreen", [](Services::UI::UIService& ui) { ui.ShowFailLevelScreen(); }},
    };
    ScreenFixture f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // Turning all four on first means the show call has to hide the other three itself. It
        // also wipes out what the previous case left, since the fixture is shared by the whole
        // loop.
        for (const char* s : screens) f.Find(s)->SetActive(true);
        c.show(f.UI());
        for (const char* s : screens) EXPECT_EQ(f.Shown(s), std::string(s) == c.shown) << s;
    }
}

TEST(UIService, ShowingTheShownMainScreenRestartsItsAnimationFromTheLayout) {
    ScreenFixture f;
    // One second outlasts the 0.675 s show animation, so the poses read next are the resting
    // layout that later checks compare against.
    f.World().StepSeconds(1.0);
    const engine::Vector2 title = f.Anchored(kTitle), gems = f.Anchored(kGems), gear = f.Anchored(kGear);
    const engine::Vector3 titleScale = f.Scale(kTitle), promptScale = f.Scale(kPrompt);

    f.UI().ShowMainScreen();
    f.World().StepSeconds(0.15);  // mid-slide
    // If the title had not moved by 0.15 s, the second show would interrupt nothing and the checks
    // below would prove little, so the test stops here.
    ASSERT_NE(f.Anchored(kTitle), title);
    // The money changes between the two shows, so the counter can only read 1250 if the second
    // show writes it again.
    f.Data().money(1250);
    f.UI().ShowMainScreen();

    // The new animation starts from the start poses around the layout, not from where the
    // interrupted one had got to.
    EXPECT_EQ(f.Anchored(kTitle), title + engine::Vector2(0, 800));
    EXPECT_EQ(f.Scale(kTitle), engine::Vector3(0));
    EXPECT_EQ(f.Scale(kPrompt), engine::Vector3(0));
    // The gems panel starts 300 units to the right of its place and the gear 300 to the left.
    EXPECT_EQ(f.Anchored(kGems), gems + engine::Vector2(300, 0));
    EXPECT_EQ(f.Anchored(kGear), gear - engine::Vector2(300, 0));
    EXPECT_TRUE(f.Screens().mainScreen->IsLock());
    EXPECT_EQ(f.Label("Canvas/MainScreen/GemsPanel/GemsCounter"), "1250") << "values are rewritten, no grouping";

    // 0.675 + 0.05 = 0.725 s, counted from the second show; the margin keeps the check off the
    // animation's last frame.
    f.World().StepSeconds(kMainShow + 0.05);
    EXPECT_EQ(f.Anchored(kTitle), title);
    EXPECT_EQ(f.Scale(kTitle), titleScale);
    EXPECT_EQ(f.Scale(kPrompt), promptScale);
    EXPECT_EQ(f.Anchored(kGems), gems);
    EXPECT_EQ(f.Anchored(kGear), gear);
    EXPECT_FALSE(f.Screens().mainScreen->IsLock());
}

TEST(UIService, SettingsLiesOverTheMainScreenUntilClosedOrTheNextShow) {
    ScreenFixture f;
    f.World().StepSeconds(1.0);
    const engine::Vector2 title = f.Anchored(kTitle);
    const engine::Vector3 promptScale = f.Scale(kPrompt);

    f.TapOn("Canvas/MainScreen/SettingBtn");
    EXPECT_TRUE(f.Shown(kSettings));
    EXPECT_TRUE(f.Shown(kMain));
    EXPECT_EQ(f.Clicks(), 1);
    // Taps on the settings panel and on the dimmed rest of the screen stay on the settings: the
    // start area beneath does not get them.
    f.TapOn("Canvas/SettingsScreen/Panel/SoundOn");
    f.TapOn("Canvas/SettingsScreen/Panel/SoundOff");
    // A tap outside the panel; if it reached the start area, the game would leave the idle state
    // checked next.
    f.World().Tap({270, 40});
    EXPECT_TRUE(f.In<GameIdleState>());
    EXPECT_TRUE(f.Shown(kSettings));
    // The gear tap gave the first click, so the two sound taps together add one and the tap
    // outside the panel adds none.
    EXPECT_EQ(f.Clicks(), 2);

    f.TapOn("Canvas/SettingsScreen/Panel/CloseBtn");
    EXPECT_FALSE(f.Shown(kSettings));
    EXPECT_TRUE(f.Shown(kMain));
    // The close button is heard, so the sound is on again after the two sound taps.
    EXPECT_EQ(f.Clicks(), 3);
    // The main screen did not replay its animation: still in place and accepting the start tap.
    EXPECT_EQ(f.Anchored(kTitle), title);
    EXPECT_EQ(f.Scale(kPrompt), promptScale);
    EXPECT_FALSE(f.Screens().mainScreen->IsLock());

    f.TapOn("Canvas/MainScreen/SettingBtn");
    ASSERT_TRUE(f.Shown(kSettings));
    // Settings is open again here, so this show has to close it without its close button.
    f.UI().ShowMainScreen();
    EXPECT_FALSE(f.Shown(kSettings));
    EXPECT_TRUE(f.Shown(kMain));
}

TEST(UIService, SetProgressClampsTheBarToZeroToOne) {
    ScreenFixture f;
    auto* bar = f.Screens().gameScreen->progressBar.Get();
    const struct {
        float in, shown;
    } cases[] = {{-0.5f, 0}, {0, 0}, {0.25f, 0.25f}, {1, 1}, {1.7f, 1}};
    for (const auto& c : cases) {
        f.UI().SetProgress(c.in);
        EXPECT_FLOAT_EQ(bar->Value(), c.shown) << c.in;
        // The bar's own value and the slider it drives are checked separately, so neither can go
        // out of range unnoticed: 1.7 must read 1 in both.
        EXPECT_FLOAT_EQ(bar->slider->value, c.shown) << c.in;
    }
}

TEST(UIService, CompleteScreenVibratesOnlyWithVibrationOn) {
    for (bool haptic : {true, false}) {
        // A new scene for each setting starts the recorded vibrations from zero, so the expected
        // count is exactly 1 or 0.
        ScreenFixture f;
        f.Service<Services::Haptic::HapticService>().IsHaptic(haptic);
        f.UI().ShowCompleteLevelScreen();
        EXPECT_TRUE(f.Shown("Canvas/CompleteLevelScreen")) << haptic;
        EXPECT_FALSE(f.Shown(kMain)) << haptic;
        EXPECT_EQ(f.Vibrations(engine::HapticKind::MediumImpact), haptic ? 1 : 0) << haptic;
    }
}

TEST(UIService, InGameRestartHidesTheScreenBeforeTheClickAndSkipsTheFailScreen) {
    ScreenFixture f;
    f.World().StepSeconds(1.0);
    f.TapOn("Canvas/MainScreen/StartArea");
    ASSERT_TRUE(f.In<GamePlayState>());
    f.World().StepSeconds(1.0);

    // A click count is never negative, so -1 survives only if the screen was never hidden, and the
    // comparison with the earlier count then fails.
    int clicksWhenHidden = -1;
    bool failShown = false;
    f.Find("Canvas/GameScreen")->AddComponent<VisibilityProbe>().onDisable = [&] { clicksWhenHidden = f.Clicks(); };
    // The probe catches even a brief appearance of the fail screen, which a look at the final
    // state would miss.
    f.Find("Canvas/FailLevelScreen")->AddComponent<VisibilityProbe>().onEnable = [&] { failShown = true; };
    // Earlier taps may have clicked already, so the restart is measured from this count. With a
    // count of 1 here, the probe must read 1 and the final count must be 2.
    const int before = f.Clicks();
    f.TapOn("Canvas/GameScreen/RestartBtn");

    EXPECT_TRUE(f.In<GameIdleState>());
    EXPECT_TRUE(f.Shown(kMain));
    EXPECT_FALSE(f.Shown("Canvas/GameScreen"));
    EXPECT_FALSE(failShown);
    EXPECT_EQ(clicksWhenHidden, before) << "the screen hides within the click, before its sound";
    EXPECT_EQ(f.Clicks(), before + 1);
}

TEST(UIService, GameWinHidesTheRestartButtonUntilReset) {
    ScreenFixture f;
    f.UI().ShowGameScreen();
    f.UI().GameWin();
    EXPECT_FALSE(f.Shown("Canvas/GameScreen/RestartBtn"));
    // Reset alone must bring the button back, with no second ShowGameScreen call.
    f.UI().Reset();
    EXPECT_TRUE(f.Shown("Canvas/GameScreen/RestartBtn"));
    f.UI().UpdateScore(1250);
    EXPECT_EQ(f.Label("Canvas/GameScreen/GemsPanel/Score"), "1250");
}

// The main screen's lock and counter, and the settings switches with their persistence.

#include <gtest/gtest.h>

#include "flow/states/game_idle_state.h"
#include "flow/states/game_play_state.h"
#include "screen_fixture.h"
#include "temp_dir.h"

using namespace Infrastructure::States;

namespace {
// Drives the main and settings screens by tapping scene paths, then reads back which objects are
// shown, the service flags and the number of click sounds recorded. A tap counts only once the
// main screen has unlocked, so world time has to be stepped before the first one. Persistence is
// checked by booting several fixtures in turn on one data directory.
constexpr const char* kStart = "Canvas/MainScreen/StartArea";
constexpr const char* kSoundOn = "Canvas/SettingsScreen/Panel/SoundOn";    // shown while sound is on
constexpr const char* kSoundOff = "Canvas/SettingsScreen/Panel/SoundOff";  // shown while sound is off
constexpr const char* kVibOn = "Canvas/SettingsScreen/Panel/VibrationOn";
constexpr const char* kVibOff = "Canvas/SettingsScreen/Panel/VibrationOff";

// Steps 1.0 s first because the main screen ignores taps while its show animation runs. The ASSERT
// returns from this helper only, so a calling test carries on after a failure here.
void OpenSettings(ScreenFixture& f) {
    f.World().StepSeconds(1.0);
    f.TapOn("Canvas/MainScreen/SettingBtn");
    ASSERT_TRUE(f.Shown("Canvas/SettingsScreen"));
}
}  // namespace

TEST(MainScreen, ButtonsIgnoreTapsUntilTheShowAnimationEnds) {
    ScreenFixture f;
    f.World().StepSeconds(0.5);  // the animation runs 0.675 s
    f.TapOn("Canvas/MainScreen/SettingBtn");
    EXPECT_FALSE(f.Shown("Canvas/SettingsScreen"));
    EXPECT_EQ(f.Clicks(), 0);
    f.TapOn(kStart);
    EXPECT_TRUE(f.In<GameIdleState>());

    // 0.5 + 0.2 = 0.7 s, just past the 0.675 s animation, so the lock has opened.
    f.World().StepSeconds(0.2);
    ASSERT_FALSE(f.Screens().mainScreen->IsLock());
    f.TapOn(kStart);
    EXPECT_TRUE(f.In<GamePlayState>());
    EXPECT_EQ(f.Clicks(), 0) << "the start tap plays no click";
}

TEST(MainScreen, MoneyCounterShowsThePlainNumber) {
    ScreenFixture f;
    // Set before the show calls, since each screen is expected to display the amount held at that
    // moment.
    f.Data().money(1250);
    f.UI().ShowMainScreen();
    EXPECT_EQ(f.Label("Canvas/MainScreen/GemsPanel/GemsCounter"), "1250");
    f.UI().ShowGameScreen();
    EXPECT_EQ(f.Label("Canvas/GameScreen/GemsPanel/Score"), "1250");
}

TEST(SettingsScreen, SoundSwitchSwapsButtonsAndClicksOnlyWhenSoundIsOn) {
    ScreenFixture f;
    OpenSettings(f);
    EXPECT_TRUE(f.Shown(kSoundOn));
    EXPECT_FALSE(f.Shown(kSoundOff));
    // Opening the settings has already clicked once, so later counts are compared with this
    // baseline.
    const int clicks = f.Clicks();

    f.TapOn(kSoundOn);
    EXPECT_FALSE(f.Service<Services::Audio::AudioService>().IsSound());
    EXPECT_FALSE(f.Shown(kSoundOn));
    EXPECT_TRUE(f.Shown(kSoundOff));
    EXPECT_EQ(f.Clicks(), clicks) << "switching sound off is silent";

    f.TapOn(kSoundOff);
    EXPECT_TRUE(f.Service<Services::Audio::AudioService>().IsSound());
    EXPECT_TRUE(f.Shown(kSoundOn));
    EXPECT_FALSE(f.Shown(kSoundOff));
    // The flag is already on when the click is due, so this tap is heard.
    EXPECT_EQ(f.Clicks(), clicks + 1);
}

// Sound stays on throughout, so both taps click, whichever way vibration is switched.
TEST(SettingsScreen, VibrationSwitchSwapsButtonsAndClicks) {
    ScreenFixture f;
    OpenSettings(f);
    EXPECT_TRUE(f.Shown(kVibOn));
    EXPECT_FALSE(f.Shown(kVibOff));
    const int clicks = f.Clicks();
    f.TapOn(kVibOn);
    EXPECT_FALSE(f.Service<Services::Haptic::HapticService>().IsHaptic());
    EXPECT_FALSE(f.Shown(kVibOn));
    EXPECT_TRUE(f.Shown(kVibOff));
    EXPECT_EQ(f.Clicks(), clicks + 1);
    f.TapOn(kVibOff);
    EXPECT_TRUE(f.Service<Services::Haptic::HapticService>().IsHaptic());
    EXPECT_TRUE(f.Shown(kVibOn));
    EXPECT_EQ(f.Clicks(), clicks + 2);
}

TEST(SettingsScreen, SwitchesPersistAcrossReopeningAndARestartOfTheGame) {
    // Outlives the fixtures below. The first two sit in their own scopes, so each is destroyed
    // before the next boots from the same directory.
    TempDir dir;
    {
        ScreenFixture f(dir.Path());
        OpenSettings(f);
        f.TapOn(kSoundOn);
        f.TapOn(kVibOn);
        f.TapOn("Canvas/SettingsScreen/Panel/CloseBtn");
        ASSERT_FALSE(f.Shown("Canvas/SettingsScreen"));
        // No time is stepped here: closing the settings leaves the main screen unlocked.
        f.TapOn("Canvas/MainScreen/SettingBtn");
        EXPECT_TRUE(f.Shown(kSoundOff));
        EXPECT_TRUE(f.Shown(kVibOff));
        EXPECT_FALSE(f.Shown(kSoundOn));
        EXPECT_FALSE(f.Shown(kVibOn));
    }
    {
        ScreenFixture f(dir.Path());
        EXPECT_FALSE(f.Service<Services::Audio::AudioService>().IsSound());
        EXPECT_FALSE(f.Service<Services::Haptic::HapticService>().IsHaptic());
        OpenSettings(f);
        EXPECT_TRUE(f.Shown(kSoundOff));
        EXPECT_TRUE(f.Shown(kVibOff));
        EXPECT_FALSE(f.Shown(kSoundOn));
        EXPECT_FALSE(f.Shown(kVibOn));
        EXPECT_EQ(f.Clicks(), 0) << "the settings button is silent with sound off";
        f.TapOn(kSoundOff);  // sound back on, and this time the switch persists the other way
        f.TapOn(kVibOff);
    }
    // A third boot shows that switching back on was stored too, replacing the saved off values.
    ScreenFixture f(dir.Path());
    OpenSettings(f);
    EXPECT_TRUE(f.Shown(kSoundOn));
    EXPECT_TRUE(f.Shown(kVibOn));
}

// The in-game, completion and failure screens on the real scene: labels, the star and count-up
// timeline, the button locks and the layout on tall screens.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "flow/states/game_fail_state.h"
#include "flow/states/game_idle_state.h"
#include "flow/states/game_play_state.h"
#include "flow/states/game_win_state.h"
#include "flow/states/reset_state.h"
#include "screen_fixture.h"

using namespace Infrastructure::States;

namespace {
constexpr const char* kComplete = "Canvas/CompleteLevelScreen";
constexpr const char* kNext = "Canvas/CompleteLevelScreen/NextBtn";
constexpr const char* kScore = "Canvas/CompleteLevelScreen/Block/Score";
constexpr const char* kMoney = "Canvas/CompleteLevelScreen/MoneyBlock/Money";
// Indexed from 0 while the objects count from 1: entry 0 is Star1On. The dark stars below use the
// same index.
const char* const kStarOn[3] = {"Canvas/CompleteLevelScreen/Block/Star1On", "Canvas/CompleteLevelScreen/Block/Star2On",
                                "Canvas/CompleteLevelScreen/Block/Star3On"};
const char* const kStarOff[3] = {"Canvas/CompleteLevelScreen/Block/Star1Off",
                                 "Canvas/CompleteLevelScreen/Block/Star2Off",
                                 "Canvas/CompleteLevelScreen/Block/Star3Off"};
constexpr double kFrame = 1.0 / 120;  // the game's frame once booted
// About 0.017 s. Changes are seen only after a whole frame has run, so a moment on the timeline
// can be observed slightly late.
constexpr double kSlack = 2 * kFrame;

// Plays level `number` from the progress record and wins it at once, with `money` before the win.
void WinLevel(ScreenFixture& f, int number, int money) {
    // The progress must be set first, because entering ResetState loads the level it names. The
    // frame after that lets the change of level finish before play begins.
    f.Data().level(number);
    f.Data().money(money);
    f.Machine().Enter<ResetState>();
    f.World().Step(1);
    f.Machine().Enter<GamePlayState>();
    f.Machine().Enter<GameWinState>();
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_TRUE(f.Shown(kComplete));
}

// Unscaled time, so the measured moments do not depend on the game's time scale.
double Now(ScreenFixture& f) { return f.World().Time().unscaledTime; }
}  // namespace

TEST(CompleteLevelScreen, ShowsTheLevelJustWonAndTheTotal) {
    ScreenFixture f;
    WinLevel(f, 4, 1220);
    // The win has already moved the progress on to 5, so the label cannot simply show the stored
    // level.
    EXPECT_EQ(f.Data().level(), 5);
    EXPECT_EQ(f.Label("Canvas/CompleteLevelScreen/Block/Level"), "LEVEL 4");
    // The win lights the stars whose amount is what it added, and the screen counts that up.
    EXPECT_EQ(f.Screens().completeLevelScreen->Stars(), 3);
    EXPECT_EQ(f.Label(kMoney), "1220");
    EXPECT_EQ(f.Label(kScore), "+0");
    // With three stars the animation is over after 0.3 * 3 + 2.0 = 2.9 s, so three seconds show
    // the final numbers.
    f.World().StepSeconds(3.0);
    EXPECT_EQ(f.Label(kMoney), "1250");
    EXPECT_EQ(f.Label(kScore), "+30");
}

TEST(CompleteLevelScreen, AWinNearTheLargestSumCountsOnlyWhatItAdded) {
    ScreenFixture f;
    // Only 10 more fit below the largest int. The sum stops there instead of overflowing, and the
    // stars follow the 10 actually added, one star for each 10, not the usual 30.
    WinLevel(f, 4, INT32_MAX - 10);
    EXPECT_EQ(f.Data().money(), INT32_MAX);
    EXPECT_EQ(f.Screens().completeLevelScreen->Stars(), 1);
    f.World().StepSeconds(3.0);
    EXPECT_EQ(f.Label(kScore), "+10");
    EXPECT_EQ(f.Label(kMoney), std::to_string(INT32_MAX));
}

// Walks the screen's whole animation frame by frame for several star counts and checks when
// each star lights, what the two counters show on the way and when the next button unlocks.
TEST(CompleteLevelScreen, StarsCountUpAndLockFollowTheTimeline) {
    // The count asked for and the stars that light: it is held to 0..3, so 5 lights three and -2
    // none.
    const struct {
        int stars, lit;
    } cases[] = {{0, 0}, {1, 1}, {3, 3}, {5, 3}, {-2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE("Stars " + std::to_string(c.stars));
        ScreenFixture f;
        auto& screen = *f.Screens().completeLevelScreen;
        WinLevel(f, 1, 100);
        // Shown again with the stars set by hand: the screen's own timeline for any count.
        screen.SetStars(c.stars);
        f.UI().ShowCompleteLevelScreen();
        // The win itself took the money from 100 to 130, and setting the stars by hand does not
        // change that. Only the starting point of the display moves: with one star it counts from
        // 120 to 130, with three from 100 to 130.
        const int total = 130, earned = 10 * c.lit;
        const double shown = Now(f);
        EXPECT_EQ(f.Label(kMoney), std::to_string(total - earned));
        EXPECT_TRUE(screen.LockButton());

        // -1 means not seen yet. Each moment is stored once, on the first frame that shows it, and
        // a value still negative after the loop means it never happened.
        double litAt[3] = {-1, -1, -1}, darkGoneAt[3] = {-1, -1, -1}, unlockAt = -1;
        std::set<std::string> scores, moneys;
        std::vector<std::string> moneyBeforeCount;
        // Runs 0.2 s past the expected unlock, for example to 3.1 s with three stars, where the
        // button unlocks at 2.9 s.
        while (Now(f) - shown < 0.3 * c.lit + 2.2) {
            f.World().Step(1);
            const double t = Now(f) - shown;
            for (int i = 0; i < 3; ++i) {
                // Being active is not enough: a star waiting for its turn may be active at scale
                // 0, and it counts as lit only once it has a size.
                if (litAt[i] < 0 && f.ActiveSelf(kStarOn[i]) && f.Scale(kStarOn[i]).x > 0) litAt[i] = t;
                if (darkGoneAt[i] < 0 && !f.ActiveSelf(kStarOff[i])) darkGoneAt[i] = t;
            }
            if (unlockAt < 0 && !screen.LockButton()) unlockAt = t;
            scores.insert(f.Label(kScore));
            moneys.insert(f.Label(kMoney));
            // The money count may not start before this moment, 1.9 s with three stars. All texts
            // up to then are kept and must equal the starting sum.
            if (t < 0.3 * c.lit + 1.0) moneyBeforeCount.push_back(f.Label(kMoney));
        }

        for (int i = 0; i < 3; ++i) {
            if (i < c.lit) {
                // Star i pops in from 0.5 + 0.3 i; its dark star goes when it has popped.
                EXPECT_NEAR(litAt[i], 0.5 + 0.3 * i, kSlack) << "star " << i;
                EXPECT_NEAR(darkGoneAt[i], 0.8 + 0.3 * i, kSlack) << "star " << i;
                EXPECT_EQ(f.Scale(kStarOn[i]), engine::Vector3(1)) << "star " << i;
                EXPECT_FLOAT_EQ(f.Find(kStarOn[i])->GetComponent<engine::Image>()->color.a, 1) << "star " << i;
            } else {
                EXPECT_LT(litAt[i], 0) << "star " << i << " lit";
                EXPECT_LT(darkGoneAt[i], 0) << "dark star " << i << " hidden";
            }
        }
        // The wait depends on the stars that light, not on the number asked for: 5 stars unlock at
        // 2.9 s like 3, and -2 at 2.0 s like 0.
        EXPECT_NEAR(unlockAt, 0.3 * c.lit + 2.0, kSlack);
        EXPECT_EQ(f.Label(kScore), "+" + std::to_string(earned));
        EXPECT_EQ(f.Label(kMoney), std::to_string(total));
        EXPECT_EQ(f.Scale(kNext), engine::Vector3(1));
        // The money shows the total less the earned amount until its own count starts.
        for (const auto& m : moneyBeforeCount) EXPECT_EQ(m, std::to_string(total - earned));
        if (c.lit == 0) {
            EXPECT_EQ(scores, std::set<std::string>{"+0"}) << "the amount stays +0 throughout";
            EXPECT_EQ(moneys, std::set<std::string>{std::to_string(total)});
        } else {
            // Searching backwards from position 0 can match only there, so this tests that the
            // text starts with a plus.
            for (const auto& s : scores) EXPECT_EQ(s.rfind('+', 0), 0u) << s;
            // More than two different texts means there was at least one value between the first
            // and the last; a jump would give just two.
            EXPECT_GT(scores.size(), 2u) << "the amount counts up";
        }
    }
}

TEST(CompleteLevelScreen, NextButtonAcceptsTheFirstTapAfterTheAnimation) {
    ScreenFixture f;
    WinLevel(f, 2, 0);
    const int clicks = f.Clicks();
    // The unlock comes at 2.9 s, so 2.8 s is just too early and the further 0.15 s below is just
    // enough. The scale check makes sure the refused tap hit a visible button.
    f.World().StepSeconds(2.8);  // three stars: the button is zooming in but still locked
    ASSERT_GT(f.Scale(kNext).x, 0.5f);
    f.TapOn(kNext);
    EXPECT_TRUE(f.In<GameWinState>());
    EXPECT_EQ(f.Clicks(), clicks);

    f.World().StepSeconds(0.15);
    f.TapOn(kNext);
    EXPECT_TRUE(f.In<GameIdleState>());
    EXPECT_TRUE(f.Shown("Canvas/MainScreen"));
    EXPECT_EQ(f.Clicks(), clicks + 1);
    // The win moved the progress from 2 to 3; the button must not advance it a second time.
    EXPECT_EQ(f.Data().level(), 3) << "the next level is the one loaded";
    f.World().Step(1);
    EXPECT_EQ(f.Level()->Object().Name(), "Start3");
}

TEST(CompleteLevelScreen, HidingMidAnimationLeavesEveryElementAtItsEndPose) {
    ScreenFixture f;
    // Grouped by what the animation changes: these elements move, the next group is scaled. The
    // curtain has to stay first, as the check for a slide in progress uses entry 0.
    const std::vector<std::string> slid = {"Curtain",        "Block",          "Label",
                                           "Block/ScoreIcon", "Block/Score",   "Block/BestTxt",
                                           "Block/Best",      "MoneyBlock"};
    const std::vector<std::string> zoomed = {"Block/Level",    "Block/Complete", "Block/Star1Off",
                                             "Block/Star2Off", "Block/Star3Off", "NextBtn"};
    const std::string root = std::string(kComplete) + "/";
    // Recorded before the screen is first shown, while the elements still stand where the layout
    // puts them.
    std::vector<engine::Vector2> laidOut;
    for (const auto& p : slid) laidOut.push_back(f.Anchored(root + p));

    auto& screen = *f.Screens().completeLevelScreen;
    screen.SetStars(3);
    WinLevel(f, 1, 0);
    // Earlier than the first star at 0.5 s, so hiding has to finish steps that have not even begun
    // as well as those in progress.
    f.World().StepSeconds(0.3);
    ASSERT_NE(f.Anchored(root + "Curtain"), laidOut[0]) << "still sliding";
    f.UI().HideAll();

    EXPECT_FALSE(screen.LockButton());
    for (size_t i = 0; i < slid.size(); ++i) EXPECT_EQ(f.Anchored(root + slid[i]), laidOut[i]) << slid[i];
    for (const auto& p : zoomed) EXPECT_EQ(f.Scale(root + p), engine::Vector3(1)) << p;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(f.ActiveSelf(kStarOn[i])) << i;
        EXPECT_EQ(f.Scale(kStarOn[i]), engine::Vector3(1)) << i;
        EXPECT_FLOAT_EQ(f.Find(kStarOn[i])->GetComponent<engine::Image>()->color.a, 1) << i;
        EXPECT_FALSE(f.ActiveSelf(kStarOff[i])) << i;
    }
    // The counters jump to their final values too: three stars bring 30 on top of no money.
    EXPECT_EQ(f.Label(kScore), "+30");
    EXPECT_EQ(f.Label(kMoney), "30");

    // Shown again, it starts afresh: dark stars back, lit ones waiting, locked.
    f.UI().ShowCompleteLevelScreen();
    EXPECT_TRUE(screen.LockButton());
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(f.ActiveSelf(kStarOff[i])) << i;
    // The money is 30 by now, and the display starts at the total less the 30 earned.
    EXPECT_EQ(f.Label(kMoney), "0");
}

TEST(FailLevelScreen, RestartIsLockedDuringTheZoomAndAcceptsOneClick) {
    ScreenFixture f;
    f.Machine().Enter<GamePlayState>();
    f.Machine().Enter<GameFailState>();
    ASSERT_TRUE(f.Shown("Canvas/FailLevelScreen"));
    auto& screen = *f.Screens().failLevelScreen;
    int mainShows = 0;
    // The callback is attached after the probe is added, so it counts only later showings of the
    // main screen. Each restart shows that screen, which makes the count a count of restarts.
    f.Find("Canvas/MainScreen")->AddComponent<VisibilityProbe>().onEnable = [&] { ++mainShows; };
    const int clicks = f.Clicks();

    f.World().StepSeconds(0.15);  // the button zooms in over 0.3 s
    f.TapOn("Canvas/FailLevelScreen/RestartLevelBtn");
    EXPECT_TRUE(f.In<GameFailState>());
    EXPECT_EQ(f.Clicks(), clicks);

    f.World().StepSeconds(0.2);
    ASSERT_FALSE(screen.ResetButtonLock());
    f.TapOn("Canvas/FailLevelScreen/RestartLevelBtn");
    // Calls the handler directly, as a second click would if it arrived after the restart. It must
    // neither restart again nor count as a click.
    screen.OnClickRestartLevel();  // a second click close behind the first
    EXPECT_TRUE(f.In<GameIdleState>());
    EXPECT_EQ(mainShows, 1) << "restarted once";
    EXPECT_EQ(f.Clicks(), clicks + 1);
    // A failed level leaves the progress where it was.
    EXPECT_EQ(f.Data().level(), 1);
    // The level that was replaced may stay until the frame ends; after it exactly one must be
    // left.
    f.World().Step(1);
    EXPECT_EQ(f.World().Scene().FindObjectsOfType<Game::Level>().size(), 1u);
}

TEST(GameScreen, LevelTextDropsOnlyOnScreensNarrowerThanTheThreshold) {
    auto levelTextY = [](int w, int h) {
        ScreenFixture f({}, true, w, h);
        f.UI().ShowGameScreen();
        f.UI().ShowGameScreen();  // shown again: moved once, not twice
        EXPECT_EQ(f.Label("Canvas/GameScreen/LevelText"), "");
        EXPECT_EQ(f.Label("Canvas/GameScreen/LevelTextCurrent"), "LEVEL 1");
        return f.Anchored("Canvas/GameScreen/LevelText").y;
    };
    // A square screen is far from narrow, so its text position serves as the undropped reference.
    const float wide = levelTextY(1080, 1080);
    // What counts is width divided by height. 1080x2000 is exactly 0.54 and keeps its place, while
    // 1000x1852 is just under it, about 0.53996, and drops. The drop is a fixed 36: the much
    // narrower 1080x2400, at 0.45, gets no more.
    const struct {
        int w, h;
        float drop;
    } cases[] = {{1080, 2400, 36}, {1000, 1852, 36}, {1080, 2000, 0}, {1080, 1920, 0}, {540, 960, 0}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(levelTextY(c.w, c.h), wide - c.drop) << c.w << "x" << c.h;
    }
}

// The two events each level copy reports, their parameters and their log lines.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "engine/analytics/analytics.h"
#include "engine/core/log.h"
#include "engine/scene/wall_clock.h"
#include "flow/states/game_fail_state.h"
#include "flow/states/game_idle_state.h"
#include "flow/states/game_play_state.h"
#include "flow/states/game_win_state.h"
#include "flow/states/reset_state.h"
#include "flow_fixture.h"

using namespace Infrastructure::States;

namespace {

// The instance is dereferenced unchecked, so use this on fixtures built with analytics on; the
// test that turns it off reads log lines instead.
engine::Analytics& Events(FlowFixture& f) { return *f.World().World().Get<engine::AnalyticsSystem>().Instance(); }

std::vector<std::string> Names(FlowFixture& f) {
    std::vector<std::string> names;
    for (const auto& e : Events(f).Reported()) names.push_back(e.name);
    return names;
}

std::vector<std::string> Keys(const engine::AnalyticsEvent& e) {
    std::vector<std::string> keys;
    for (const auto& [k, v] : e.parameters) keys.push_back(k);
    return keys;
}

// A missing result gives a text no event is expected to carry, so the comparison fails readably. A
// result that is not a string makes std::get throw.
std::string Result(const engine::AnalyticsEvent& e) {
    for (const auto& [k, v] : e.parameters) {
        if (k == "result") return std::get<std::string>(v);
    }
    return "<none>";
}

// The log lines of the analytics events, in order.
std::vector<std::string> EventLines(const engine::LogCapture& log) {
    std::vector<std::string> out;
    for (const auto& l : log.Lines()) {
        // rfind with position 0 can match at the very start alone, so this is a prefix test and a
        // line that merely mentions an event is left out.
        if (l.text.rfind("Send event ", 0) == 0 || l.text.rfind("result: ", 0) == 0) out.push_back(l.text);
    }
    return out;
}

// The second of waiting lets the main screen finish its show animation; a tap during it is ignored
// and play would not start.
void StartPlay(FlowFixture& f) {
    f.World().StepSeconds(1.0);
    f.TapOn("Canvas/MainScreen/StartArea");
}

}  // namespace

TEST(AnalyticsEvents, AWonLevelReportsOneStartAndOneWinInOrder) {
    engine::LogCapture log;
    FlowFixture f;
    StartPlay(f);
    ASSERT_TRUE(f.In<GamePlayState>());
    f.World().Script().KeyPress(engine::Key::A);
    // The win state follows the win by about a second, so this goes past the change of state and
    // would show a second finish event if entering it reported one.
    f.World().StepSeconds(1.5);
    ASSERT_EQ(Names(f), (std::vector<std::string>{"level_start", "level_finish"}));
    const auto& start = Events(f).Reported()[0];
    const auto& finish = Events(f).Reported()[1];
    // The order of the keys matters here: the checks below and the time test pick parameters by
    // index.
    EXPECT_EQ(Keys(start), (std::vector<std::string>{"level_loop", "level_count", "level_number", "level_name"}));
    EXPECT_EQ(Keys(finish),
              (std::vector<std::string>{"level_loop", "time", "level_count", "level_number", "level_name", "result"}));
    EXPECT_EQ(Result(finish), "win");
    // Index 1 is level_count and index 3 is level_name, as the key list above has just established
    // for the start event.
    EXPECT_EQ(std::get<int32_t>(start.parameters.begin()[1].second), -1) << "level 1 counts -1";
    EXPECT_EQ(std::get<std::string>(start.parameters.begin()[3].second), "scene") << "the scene's name";
    EXPECT_EQ(EventLines(log),
              (std::vector<std::string>{"Send event level_start", "result: win", "Send event level_finish"}));

    // The next level loads without another report from the won copy.
    f.World().StepSeconds(2.2);
    f.TapOn("Canvas/CompleteLevelScreen/NextBtn");
    f.World().Step(2);
    EXPECT_EQ(Names(f).size(), 2u);
}

TEST(AnalyticsEvents, RestartInPlayReportsRestartAndTheNewCopyStartsAgain) {
    FlowFixture f;
    StartPlay(f);
    f.World().StepSeconds(0.5);
    f.TapOn("Canvas/GameScreen/RestartBtn");
    ASSERT_EQ(Names(f), (std::vector<std::string>{"level_start", "level_finish"}));
    EXPECT_EQ(Result(Events(f).Reported()[1]), "restart");
    // The new copy shows the main screen again, so play needs the same wait and tap before its own
    // level_start is due.
    StartPlay(f);
    EXPECT_EQ(Names(f), (std::vector<std::string>{"level_start", "level_finish", "level_start"}));
}

TEST(AnalyticsEvents, AFailureReportsLoseOnceAndTheRetryAddsNothing) {
    FlowFixture f;
    StartPlay(f);
    f.Level()->Fail();
    // The fail state arrives about a second after Fail(); the remaining time lets the fail
    // screen's button become ready for the tap.
    f.World().StepSeconds(1.6);
    ASSERT_TRUE(f.In<GameFailState>());
    f.TapOn("Canvas/FailLevelScreen/RestartLevelBtn");
    ASSERT_TRUE(f.In<GameIdleState>());
    f.World().Step(2);
    ASSERT_EQ(Names(f), (std::vector<std::string>{"level_start", "level_finish"}));
    EXPECT_EQ(Result(Events(f).Reported()[1]), "lose");
}

TEST(AnalyticsEvents, ALevelLeftBeforePlayReportsLeaveWithTimeZero) {
    // Declared outside the inner block so that the folder outlives the game and its event file can
    // still be read after shutdown.
    TempDir dir;
    {
        FlowFixture f(dir.Path());
        f.World().Step(5);
        EXPECT_TRUE(Names(f).empty());
    }  // the game quits on the main screen
    std::ifstream in(dir.Path("analytics.jsonl"));
    std::string line, last;
    int lines = 0;
    while (std::getline(in, line)) {
        last = line;
        ++lines;
    }
    // A single line means the finish event stands alone, with no level_start before it, since play
    // did not begin.
    ASSERT_EQ(lines, 1);
    EXPECT_NE(last.find("\"name\":\"level_finish\""), std::string::npos) << last;
    EXPECT_NE(last.find("\"result\":\"leave\""), std::string::npos) << last;
    // Play never began: no time was played (not the time since 1970).
    EXPECT_NE(last.find("\"time\":0.0,"), std::string::npos) << last;
}

TEST(AnalyticsEvents, TimeIsTheWholeSecondsFromTheStartOfPlayOnTheWorldsClock) {
    // Each case ends play by another route after the clock has moved by `seconds`; the expected
    // time is that same number, whatever the route.
    const struct { const char* name; int64_t seconds; std::function<void(FlowFixture&)> end; const char* result; } cases[] = {
        {"won", 75, [](FlowFixture& f) { f.Level()->Win(); }, "win"},
        {"failed", 12, [](FlowFixture& f) { f.Level()->Fail(); }, "lose"},
        {"restarted", 3, [](FlowFixture& f) { f.TapOn("Canvas/GameScreen/RestartBtn"); }, "restart"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FlowFixture f;
        int64_t now = 1'800'000'000;
        // The clock is replaced before play starts, so both ends of the measurement come from
        // `now`. The frames stepped by StartPlay do not move it.
        f.World().World().Get<engine::WallClock>().Set([&] { return now; });
        StartPlay(f);
        ASSERT_TRUE(f.In<GamePlayState>());
        // For the won case the clock goes from 1800000000 to 1800000075, so the event must say 75
        // although no such time was simulated.
        now += c.seconds;
        // No frame is stepped after this, so for Win() and Fail() the finish event has to be
        // reported within the call itself.
        c.end(f);
        ASSERT_EQ(Names(f), (std::vector<std::string>{"level_start", "level_finish"}));
        const auto& finish = Events(f).Reported()[1];
        EXPECT_EQ(Result(finish), c.result);
        // Index 1 of the finish event is time. Whole seconds this small are exact in a float, so
        // plain equality is enough.
        EXPECT_EQ(std::get<float>(finish.parameters.begin()[1].second), float(c.seconds));
    }
}

TEST(AnalyticsEvents, AnyFailureWhileBuildingOrSendingAnEventIsDroppedAndPlayGoesOn) {
    // A log listener that throws something other than a standard exception at each event line.
    const auto token = engine::Log::MessageReceived().Subscribe([](const std::string& text, const std::string&, engine::LogType) {
        // The prefixes are those EventLines looks for. Other lines pass untouched, so the
        // exception strikes the event reporting and nothing else that logs.
        if (text.rfind("Send event ", 0) == 0 || text.rfind("result: ", 0) == 0) throw 42;
    });
    FlowFixture f;
    StartPlay(f);
    EXPECT_TRUE(f.In<GamePlayState>());
    f.Level()->Win();
    f.World().StepSeconds(1.2);
    EXPECT_TRUE(f.In<GameWinState>());
    // The listener sits on the shared log, not on the fixture, and would go on throwing in later
    // tests. The checks above are EXPECTs, which do not return early past this line.
    engine::Log::MessageReceived().Unsubscribe(token);
}

TEST(AnalyticsEvents, WithoutAnalyticsPlayIsUnaffectedAndTheLogLinesStay) {
    engine::LogCapture log;
    FlowFixture f({}, /*analytics*/ false);
    StartPlay(f);
    ASSERT_TRUE(f.In<GamePlayState>());
    f.Level()->Win();
    f.World().StepSeconds(1.2);
    EXPECT_FALSE(f.In<GamePlayState>());
    // Compared with a run that has analytics, the level_start line is absent, while the two lines
    // of the finish remain.
    EXPECT_EQ(EventLines(log), (std::vector<std::string>{"result: win", "Send event level_finish"}));
}

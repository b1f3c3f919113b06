// The two events each level copy reports, their parameters and their log lines.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "engine/analytics/analytics.h"
#include "engine/core/log.h"
#include "flow/states/game_fail_state.h"
#include "flow/states/game_idle_state.h"
#include "flow/states/game_play_state.h"
#include "flow/states/reset_state.h"
#include "flow_fixture.h"

using namespace Infrastructure::States;

namespace {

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
        if (l.text.rfind("Send event ", 0) == 0 || l.text.rfind("result: ", 0) == 0) out.push_back(l.text);
    }
    return out;
}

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
    f.World().StepSeconds(1.5);
    ASSERT_EQ(Names(f), (std::vector<std::string>{"level_start", "level_finish"}));
    const auto& start = Events(f).Reported()[0];
    const auto& finish = Events(f).Reported()[1];
    EXPECT_EQ(Keys(start), (std::vector<std::string>{"level_loop", "level_count", "level_number", "level_name"}));
    EXPECT_EQ(Keys(finish),
              (std::vector<std::string>{"level_loop", "time", "level_count", "level_number", "level_name", "result"}));
    EXPECT_EQ(Result(finish), "win");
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
    StartPlay(f);
    EXPECT_EQ(Names(f), (std::vector<std::string>{"level_start", "level_finish", "level_start"}));
}

TEST(AnalyticsEvents, AFailureReportsLoseOnceAndTheRetryAddsNothing) {
    FlowFixture f;
    StartPlay(f);
    f.Level()->Fail();
    f.World().StepSeconds(1.6);
    ASSERT_TRUE(f.In<GameFailState>());
    f.TapOn("Canvas/FailLevelScreen/RestartLevelBtn");
    ASSERT_TRUE(f.In<GameIdleState>());
    f.World().Step(2);
    ASSERT_EQ(Names(f), (std::vector<std::string>{"level_start", "level_finish"}));
    EXPECT_EQ(Result(Events(f).Reported()[1]), "lose");
}

TEST(AnalyticsEvents, ALevelLeftBeforePlayReportsLeaveWithTimeFromZero) {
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
    ASSERT_EQ(lines, 1);
    EXPECT_NE(last.find("\"name\":\"level_finish\""), std::string::npos) << last;
    EXPECT_NE(last.find("\"result\":\"leave\""), std::string::npos) << last;
    // Measured from 0: the whole current Unix time, far beyond a level's length.
    const size_t at = last.find("\"time\":", last.find("\"parameters\""));
    ASSERT_NE(at, std::string::npos);
    EXPECT_GT(std::stod(last.substr(at + 7)), 1.6e9);
}

TEST(AnalyticsEvents, WithoutAnalyticsPlayIsUnaffectedAndTheLogLinesStay) {
    engine::LogCapture log;
    FlowFixture f({}, /*analytics*/ false);
    StartPlay(f);
    ASSERT_TRUE(f.In<GamePlayState>());
    f.Level()->Win();
    f.World().StepSeconds(1.2);
    EXPECT_FALSE(f.In<GamePlayState>());
    EXPECT_EQ(EventLines(log), (std::vector<std::string>{"result: win", "Send event level_finish"}));
}

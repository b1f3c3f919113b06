/*
 * Exercises the path of an event from ReportEvent, through a bounded queue of pending events, to
 * one JSON line appended to analytics.jsonl by Flush. Events leave the queue when a flush
 * succeeds; after a failed flush they wait for the next one, and a world that ends makes a last
 * attempt itself. A replaceable clock makes the time stamps exact, so whole lines can be compared
 * as text. Write failures are produced by putting a folder at the path of the file and are ended
 * by removing it.
 */
#include "engine/analytics/analytics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "temp_dir.h"
#include "test_world.h"

using engine::Analytics;
using engine::AnalyticsParameters;

namespace {
// Binary mode keeps the bytes as they are on disk, so newline counts hold on each platform. A file
// that cannot be opened gives an empty string, which makes the comparison fail instead of
// throwing.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
}  // namespace

TEST(Analytics, FlushAppendsOneJsonLinePerEventWithParametersInOrder) {
    TempDir dir;
    engine::WorldOptions options;
    options.dataDir = dir.Path("data");
    TestWorld tw(options);
    Analytics* analytics = tw.World().Get<engine::AnalyticsSystem>().Instance();
    ASSERT_NE(analytics, nullptr);
    int64_t now = 1767323045;  // 2026-01-02T03:04:05Z
    // The lambda captures now by reference, so adding to the variable moves the clock: 03:04:05
    // plus 75 seconds stamps the second event 03:05:20.
    analytics->SetClock([&] { return now; });

    analytics->ReportEvent("level_start", AnalyticsParameters{{"level_loop", 0},
                                                              {"level_count", -1},
                                                              {"level_number", 0},
                                                              {"level_name", std::string("Main \"Scene\"\n")}});
    now += 75;
    AnalyticsParameters finish;
    finish.Add("level_loop", 0);
    finish.Add("time", 75.0f);
    finish.Add("result", std::string("lose"));
    finish.Add("level_count", -1);
    finish.Add("result", std::string("win"));  // a repeated key keeps its place and takes the new value
    // A float must be printed in its own shortest form. Widened to double, 0.1f would read
    // 0.10000000149011612 and miss the expected 0.1.
    finish.Add("ratio", 0.1f);
    analytics->ReportEvent("level_finish", finish);
    const std::string file = dir.Path("data/analytics.jsonl");
    EXPECT_FALSE(std::filesystem::exists(file)) << "nothing is written before Flush";
    EXPECT_EQ(analytics->Pending(), 2u);
    ASSERT_TRUE(analytics->Flush());
    EXPECT_EQ(analytics->Pending(), 0u);
    EXPECT_EQ(ReadFile(file),
              "{\"name\":\"level_start\",\"time\":\"2026-01-02T03:04:05Z\",\"parameters\":{\"level_loop\":0,"
              "\"level_count\":-1,\"level_number\":0,\"level_name\":\"Main \\\"Scene\\\"\\n\"}}\n"
              "{\"name\":\"level_finish\",\"time\":\"2026-01-02T03:05:20Z\",\"parameters\":{\"level_loop\":0,"
              "\"time\":75.0,\"result\":\"win\",\"level_count\":-1,\"ratio\":0.1}}\n");

    // A later flush appends; the earlier lines are not written twice.
    analytics->ReportEvent("level_start", {});
    ASSERT_TRUE(analytics->Flush());
    const std::string all = ReadFile(file);
    // Two lines from the first flush and one from the second make three; writing the earlier
    // events again would give five.
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 3);
    EXPECT_NE(all.find("{\"name\":\"level_start\",\"time\":\"2026-01-02T03:05:20Z\",\"parameters\":{}}\n"),
              std::string::npos);
}

TEST(Analytics, InstanceIsAbsentWhenTurnedOff) {
    engine::WorldOptions options;
    options.analytics = false;
    TestWorld tw(options);
    EXPECT_EQ(tw.World().Get<engine::AnalyticsSystem>().Instance(), nullptr);
}

// A folder at the file's path makes opening fail even for a user whom permission bits would not
// stop.
TEST(Analytics, UnwritableFileKeepsEventsForTheNextFlushAndTheWorldFlushesAtItsEnd) {
    TempDir dir;
    engine::WorldOptions options;
    options.dataDir = dir.Path();
    const std::string file = dir.Path("analytics.jsonl");
    std::filesystem::create_directory(file);  // a folder where the file should be
    {
        // The inner block ends the world's life before the file is read. The folder is already
        // gone by then, so the flush at destruction can create the file with the event that the
        // failed flush kept.
        TestWorld tw(options);
        Analytics* analytics = tw.World().Get<engine::AnalyticsSystem>().Instance();
        analytics->ReportEvent("level_start", {{"level_loop", 2}});
        engine::LogCapture log;
        EXPECT_FALSE(analytics->Flush());
        EXPECT_TRUE(log.Contains(file));
        EXPECT_EQ(analytics->Pending(), 1u);
        std::filesystem::remove(file);
    }
    const std::string text = ReadFile(file);
    EXPECT_NE(text.find("\"parameters\":{\"level_loop\":2}}\n"), std::string::npos) << text;
}

TEST(Analytics, MemoryStaysBoundedOverALongSessionAndWhileTheFileCannotBeWritten) {
    TempDir dir;
    const std::string file = dir.Path("analytics.jsonl");
    std::filesystem::create_directory(file);  // never writable
    Analytics analytics(file);
    engine::LogCapture log;
    const size_t total = Analytics::kMaxPending + 300;
    // 300 more events than the queue holds are reported and none can be written, so exactly the
    // 300 oldest must go. The flush on every hundredth event fails each time and must not empty
    // the queue.
    for (size_t i = 0; i < total; ++i) {
        analytics.ReportEvent("level_start", {{"n", int32_t(i)}});
        if (i % 100 == 0) analytics.Flush();
    }
    EXPECT_EQ(analytics.Reported().size(), Analytics::kMaxReported);
    // The history of reported events is capped separately from the queue, and its last entry must
    // be the newest event, numbered total - 1.
    EXPECT_EQ(std::get<int32_t>(analytics.Reported().back().parameters.Items()[0].second), int32_t(total - 1));
    EXPECT_EQ(analytics.Pending(), Analytics::kMaxPending) << "the newest events wait, the oldest are dropped";
    int dropWarnings = 0;
    for (const auto& l : log.Lines()) dropWarnings += l.text.find("dropping the oldest") != std::string::npos;
    // Three hundred events are dropped, yet the log may carry the warning only once, or a long
    // session would flood it.
    EXPECT_EQ(dropWarnings, 1);

    // Once the file can be written, what waited is written, newest last.
    std::filesystem::remove(file);
    ASSERT_TRUE(analytics.Flush());
    const std::string text = ReadFile(file);
    EXPECT_EQ(size_t(std::count(text.begin(), text.end(), '\n')), Analytics::kMaxPending);
    EXPECT_NE(text.find("{\"n\":" + std::to_string(total - 1) + "}"), std::string::npos);
}

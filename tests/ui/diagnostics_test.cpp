// The frame-rate counter and the on-screen log, through the recorded GUI pass.

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/gui.h"
#include "test_world.h"
#include "ui/my_log.h"
#include "ui/show_fps.h"

using namespace engine;

namespace {

// Null unless exactly one label was recorded, so a surplus label fails a test as surely as a
// missing one. The pointer leads into the list that Labels() returns, so it is fetched again after
// further steps.
const GuiLabel* OnlyLabel(World& world) {
    const auto& labels = world.Get<Gui>().Labels();
    return labels.size() == 1 ? &labels[0] : nullptr;
}

}  // namespace

TEST(ShowFPS, ShowsTheFramesOfTheLastWholeSecondInTheTopLeftCorner) {
    TestWorld tw;
    tw.World().SetGuiPass(true);
    auto& fps = tw.Create("Fps").AddComponent<ShowFPS>();
    tw.Step(30, 1.0f / 60);
    const GuiLabel* label = OnlyLabel(tw.World());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "FPS: 0");  // no whole period yet
    EXPECT_EQ(label->rect.x, 10);
    EXPECT_EQ(label->rect.y, 10);
    EXPECT_EQ(label->rect.width, 100);
    EXPECT_EQ(label->rect.height, 34);
    EXPECT_EQ(label->style.textColor, Color(1, 1, 1, 1));
    EXPECT_EQ(label->style.fontSize, 32);
    EXPECT_EQ(label->style.fontStyle, FontStyle::Bold);

    // 61 frames in all, just over one second: the extra frame keeps rounding in the summed 1/60
    // steps from leaving the period a hair short. The count may be off by one for the same reason.
    tw.Step(31, 1.0f / 60);
    EXPECT_NEAR(fps.counter, 60, 1);
    EXPECT_EQ(OnlyLabel(tw.World())->text, "FPS: " + std::to_string(fps.counter));

    // A hitch: 30 quick frames, then one of 1.5 s ends the period at once with 31 frames, and
    // the half second beyond is not carried over.
    tw.Step(30, 1.0f / 60);
    tw.Step(1, 1.5f);
    EXPECT_EQ(fps.counter, 31);
    EXPECT_EQ(fps.timer, 0);
    // 59 frames are about 0.98 s, short of a new period, so the counter stays at 31. Had the half
    // second been carried over, the period would have ended after about 30 of them.
    tw.Step(59, 1.0f / 60);
    EXPECT_EQ(fps.counter, 31);
}

TEST(MyLog, ShowsEachMessageOnItsOwnLineWithItsType) {
    TestWorld tw;
    tw.World().SetGuiPass(true);
    auto& overlay = tw.Create("Log").AddComponent<MyLog>();
    // The log is shared by the whole process, so stderr is silenced only around the deliberate
    // messages and then set back for the tests that follow.
    Log::SetStderr(false);
    Log::Warning("x");
    Log::Write(LogType::Exception, "boom", "at Fist.Punch()\nat Arm.Update()");
    Log::Info("fine");
    Log::SetStderr(true, LogType::Warning);
    // Each entry begins with a newline, even the first, and a stack trace follows its message on
    // lines of its own. Info messages carry the tag [Log].
    EXPECT_EQ(overlay.myLog, "\n [Warning] : x\n [Exception] : boom\nat Fist.Punch()\nat Arm.Update()\n [Log] : fine");
    tw.Step();
    const GuiLabel* label = OnlyLabel(tw.World());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, overlay.myLog);
    EXPECT_EQ(label->style.fontSize, 16);
    // Laid out from the top-left, as tall as its text.
    EXPECT_LT(label->rect.y, 10);
    // The text has six lines counting the empty first one, so a height above four font sizes shows
    // that the rectangle grows with it.
    EXPECT_GT(label->rect.height, 4 * 16);
}

TEST(MyLog, CapturesOnlyWhileEnabledAndKeepsWhatItHad) {
    TestWorld tw;
    auto& overlay = tw.Create("Log").AddComponent<MyLog>();
    Log::SetStderr(false);
    Log::Error("kept");
    overlay.SetEnabled(false);
    Log::Error("missed");
    // Enabling must attach the listener once only; attached twice, it would put "again" into the
    // text twice.
    overlay.SetEnabled(true);
    Log::Error("again");
    Log::SetStderr(true, LogType::Warning);
    EXPECT_EQ(overlay.myLog, "\n [Error] : kept\n [Error] : again");
    tw.World().Destroy(&overlay.Object());
    tw.Step();
    Log::Info("after");  // a destroyed overlay hears nothing (and nothing crashes)
}

TEST(MyLog, KeepsTheNewestEntriesOnly) {
    TestWorld tw;
    auto& overlay = tw.Create("Log").AddComponent<MyLog>();
    Log::SetStderr(false);
    // 50 messages over the limit push out m0 to m49, which leaves m50 as the oldest.
    for (size_t i = 0; i < MyLog::kMaxEntries + 50; ++i) Log::Info("m{}", i);
    Log::SetStderr(true, LogType::Warning);
    ASSERT_EQ(overlay.myLogQueue.size(), MyLog::kMaxEntries);
    EXPECT_EQ(overlay.myLogQueue.front(), "\n [Log] : m50");
    EXPECT_EQ(overlay.myLogQueue.back(), "\n [Log] : m" + std::to_string(MyLog::kMaxEntries + 49));
    // rfind from position 0 can match only at the very start, so this checks that the joined text
    // was cut along with the queue.
    EXPECT_EQ(overlay.myLog.rfind("\n [Log] : m50", 0), 0u);
}

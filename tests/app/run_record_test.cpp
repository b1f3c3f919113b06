// Reading run records: what is not one, or would replay for ever, is refused with one message.

#include "app/run_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "temp_dir.h"

// Writes small files and loads them with RunRecord::Load, checking that hostile sizes and counts
// are refused with a message naming the file, while a plain long run loads. The second test goes
// the other way round: it saves a record built in memory and loads it into a fresh one to compare
// the events.
TEST(RunRecord, EndlessOrAbsurdInputsAreRefusedWithTheFileNamed) {
    TempDir dir;
    const std::string header = "springfist-run 1\nseed 1\n";
    // A record that starts right and then never ends, as far as a reader can tell.
    {
        // The temporary stream closes at the end of this statement, so the header is on disk
        // before the file is resized.
        std::ofstream(dir.Path("huge.txt")) << header;
        // 65 << 20 is 65 MB, one above the limit in the message. The added part reads as zeros,
        // with no line end in it.
        std::filesystem::resize_file(dir.Path("huge.txt"), std::uintmax_t(65) << 20);
    }
    const struct {
        std::string path;
        std::string contents;  // written when not empty
        // Only a part of the message: the folder before the file name varies, and the upper limit
        // on frames is left open.
        const char* error;
    } cases[] = {
        {"/dev/zero", "", "/dev/zero:1: expected the header 'springfist-run 1'"},
        {dir.Path("huge.txt"), "", "huge.txt: larger than 64 MB"},
        {dir.Path("frames-2pow31.txt"), header + "frames 2147483648\n", "frames-2pow31.txt:3: expected 'frames N' with 0 <= N <= "},
        {dir.Path("frames-1e12.txt"), header + "frames 1000000000000\n", "frames-1e12.txt:3: expected 'frames N' with 0 <= N <= "},
    };
    for (const auto& c : cases) {
        // huge.txt must not be opened here, since opening it for output would cut it to nothing.
        if (!c.contents.empty()) std::ofstream(c.path) << c.contents;
        app::RunRecord record;
        const engine::Result<void> loaded = record.Load(c.path);
        EXPECT_FALSE(loaded) << c.path;
        EXPECT_NE(loaded.Error().find(c.error), std::string::npos) << c.path << ": " << loaded.Error();
        EXPECT_TRUE(record.events.empty());
    }
    // A plain record of a long run still loads.
    std::ofstream(dir.Path("ok.txt")) << header << "event 3 down 0 10 20\nframes 7200000\n";
    app::RunRecord record;
    const engine::Result<void> loaded = record.Load(dir.Path("ok.txt"));
    EXPECT_TRUE(loaded) << loaded.Error();
    EXPECT_EQ(record.frames, 7200000);
    EXPECT_EQ(record.events.size(), 1u);
}

TEST(RunRecord, TheWindowLosingAndRegainingTheFocusIsKeptAndReadBack) {
    TempDir dir;
    using T = engine::InputEvent::Type;
    app::RunRecord written;
    written.events = {{4, {T::FocusLost, 0, {0, 0}, engine::Key::None}},
                      {9, {T::KeyDown, 0, {0, 0}, engine::Key::Back}},
                      {30, {T::FocusGained, 0, {0, 0}, engine::Key::None}},
                      {31, {T::PointerDown, 0, {12.5f, 40}, engine::Key::None}}};
    written.frames = 40;
    // Saving is asserted first, so that a failed write is not reported as a failed read.
    const engine::Result<void> saved = written.Save(dir.Path("run.txt"));
    ASSERT_TRUE(saved) << saved.Error();
    app::RunRecord read;
    const engine::Result<void> loaded = read.Load(dir.Path("run.txt"));
    ASSERT_TRUE(loaded) << loaded.Error();
    // The loop indexes both lists, so unequal lengths must stop the test here.
    ASSERT_EQ(read.events.size(), written.events.size());
    for (size_t i = 0; i < read.events.size(); ++i) {
        EXPECT_EQ(read.events[i].frame, written.events[i].frame) << i;
        EXPECT_EQ(read.events[i].event.type, written.events[i].event.type) << i;
        EXPECT_EQ(read.events[i].event.key, written.events[i].event.key) << i;
        // Exact comparison works because 12.5 and 40 have exact binary forms and short decimal
        // ones.
        EXPECT_EQ(read.events[i].event.position, written.events[i].event.position) << i;
    }
}

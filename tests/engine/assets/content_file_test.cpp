// Reading content: sizes, nesting and numbers that JSON allows but a game cannot use are errors
// naming the file, never a crash or a process that reads forever.

#include "engine/assets/content_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/assets.h"
#include "engine/core/log.h"
#include "temp_dir.h"
#include "test_world.h"

using namespace engine;

TEST(ContentFile, EndlessFoldersAndOversizedFilesAreRefusedByName) {
    TempDir dir;
    std::ofstream(dir.Path("ten.json")) << "0123456789";
    // The limit is inclusive: ten bytes pass a limit of 10 and fail a limit of 9.
    EXPECT_TRUE(ReadContentFile(dir.Path("ten.json"), "ten.json", 10).Ok());
    const auto big = ReadContentFile(dir.Path("ten.json"), "ten.json", 9);
    ASSERT_FALSE(big.Ok());
    EXPECT_EQ(big.Error(), "ten.json: larger than 9 bytes; no content file is that large");

    // This device never reports an end, so the reader has to stop by the number of bytes it has
    // read. Waiting for the end of the file would hang the test.
    const auto endless = ReadContentFile("/dev/zero");
    ASSERT_FALSE(endless.Ok());
    EXPECT_EQ(endless.Error(), "/dev/zero: larger than 32 MB; no content file is that large");
    const auto folder = ReadContentFile(dir.Path());
    ASSERT_FALSE(folder.Ok());
    EXPECT_EQ(folder.Error(), dir.Path() + ": is a folder, not a file");

    // As the game meets them: a scene named on the command line.
    TestWorld tw;
    LogCapture log;
    // The errors below are expected, so they are kept off the console while LogCapture still
    // collects them. The setting is shared by the whole process and is put back after the two
    // loads.
    Log::SetStderr(false);
    EXPECT_FALSE(tw.World().LoadScene("/dev/zero"));
    EXPECT_FALSE(tw.World().LoadScene(dir.Path()));
    Log::SetStderr(true, LogType::Warning);
    EXPECT_TRUE(log.Contains("zero: larger than 32 MB"));
    EXPECT_TRUE(log.Contains("is a folder, not a file"));
}

TEST(ContentFile, NestingIsLimitedAtADepthNoContentReaches) {
    // Builds depth opening brackets followed by as many closing ones, so nested(3) is [[[]]].
    auto nested = [](int depth) { return std::string(size_t(depth), '[') + std::string(size_t(depth), ']'); };
    EXPECT_TRUE(ParseJsonText(nested(kMaxJsonDepth), "ok.json").Ok());
    // The object itself is level 1, so 255 brackets on the second line reach level 256 and the
    // next one, at column 256, is too deep. The missing closing brace does not matter, because the
    // depth is refused before the text ends.
    const auto deep = ParseJsonText("{\"a\":\n" + nested(kMaxJsonDepth), "deep.json");
    ASSERT_FALSE(deep.Ok());
    EXPECT_EQ(deep.Error(), "deep.json: bad JSON: nested deeper than 256 levels at line 2, column 256");
    EXPECT_FALSE(ParseJsonText(nested(200000), "deeper.json").Ok());
}

TEST(ContentFile, NumbersBeyondADoubleAreErrorsInTemplatesAndProjectSettings) {
    // 1e400 is beyond even a double, whose largest value is about 1.8e308, so the JSON parser
    // refuses it and reports a line and column.
    const auto project = Assets::ParseProject(R"({"fixedStep": 1e400})", "project.json");
    ASSERT_FALSE(project.Ok());
    EXPECT_EQ(project.Error(), "project.json: bad JSON: parse error at line 1, column 20: number overflow parsing '1e400'");
    // -1e39 fits a double but not a float, so parsing succeeds and the refusal comes from reading
    // the field, with the element's index in the message.
    const auto gravity = Assets::ParseProject(R"({"gravity": [0, -1e39, 0]})", "project.json");
    ASSERT_FALSE(gravity.Ok());
    EXPECT_EQ(gravity.Error(), "project.json: gravity[1]: expected a number from -3.4e38 to 3.4e38, got -1e+39");
    const auto whole = Assets::ParseProject(R"({"targetFrameRate": 99999999999999999999999})", "project.json");
    EXPECT_FALSE(whole.Ok());
}

TEST(ContentFile, ContentPathsStayInsideTheContentFolder) {
    for (const char* good : {"sounds/click.wav", "a", "a/b.c"}) EXPECT_TRUE(IsContentRelativePath(good)) << good;
    // The refused paths cover an empty path, an absolute one, climbing out at the start or in the
    // middle, empty and dot segments, a backslash, and a trailing slash.
    for (const char* bad : {"", "/etc/hostname", "../x", "sounds/../../x", "a//b", "./a", "a\\b", "a/"}) {
        EXPECT_FALSE(IsContentRelativePath(bad)) << bad;
    }
}

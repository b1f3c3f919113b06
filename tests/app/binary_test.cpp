// The built game executable, run as a player or a script would run it.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>

#include "app/options.h"
#include "run_command.h"

namespace fs = std::filesystem;

namespace {

using Outcome = CommandResult;  // stdout and stderr together

// Runs the game from the source folder (where content/ is), with `env` set in its environment.
// A hang becomes exit code 124 after a minute instead of a stuck test run.
Outcome RunGame(const std::string& args, const std::string& env = "", const std::string& cwd = SPRINGFIST_SOURCE_DIR) {
    // Both `env` and `args` are pasted in as shell text, so one string can carry several options
    // or assignments, and callers quote their own paths. Because `env` runs before `timeout`, its
    // settings reach the game through it, and it accepts options such as "-u HOME" as well as
    // NAME=value.
    const std::string cmd = "cd '" + cwd + "' && env " + env + " timeout 60 '" + SPRINGFIST_BINARY + "' " + args + " 2>&1";
    return RunCommand(cmd);
}

// A data folder of this test process, so that a run never touches the user's progress.
std::string DataDir() {
    // The process id keeps test processes running at the same time apart. Within one process every
    // call returns the same folder, so each test that uses it removes it at the end and the next
    // starts empty.
    const fs::path dir = fs::temp_directory_path() / ("springfist-app-" + std::to_string(getpid()));
    fs::create_directories(dir);
    return dir.string();
}

}  // namespace

TEST(Binary, HeadlessRunOfSixHundredFramesExitsZero) {
    const Outcome frames = RunGame("--headless --frames 600 --data-dir '" + DataDir() + "'");
    EXPECT_EQ(frames.exitCode, 0) << frames.output;
    // The exit code alone would not reveal an error that was logged while the run carried on.
    EXPECT_EQ(frames.output.find("[Error]"), std::string::npos) << frames.output;
    const Outcome seconds = RunGame("--headless --seconds 2 --data-dir '" + DataDir() + "'");
    EXPECT_EQ(seconds.exitCode, 0) << seconds.output;
    fs::remove_all(DataDir());
}

TEST(Binary, MissingSceneExitsOneAndNamesTheFile) {
    // The run starts in the source folder, where the content is found, so the scene file is the
    // only thing missing.
    const Outcome r = RunGame("--headless --frames 10 --scene content/no-such-scene.json --data-dir '" + DataDir() + "'");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("no-such-scene.json"), std::string::npos) << r.output;
    fs::remove_all(DataDir());
}

TEST(Binary, BadOptionsPrintOneErrorLineAndTheUsageAndExitTwo) {
    const Outcome unknown = RunGame("--bogus");
    EXPECT_EQ(unknown.exitCode, 2);
    // Equality, not a search: a second error line or any extra log output fails the test. The
    // usage text comes from the same function the game prints, so only the error line is spelled
    // out here.
    EXPECT_EQ(unknown.output, "springfist: unknown option '--bogus'\n" + app::Usage());
    const Outcome badValue = RunGame("--headless --frames lots");
    EXPECT_EQ(badValue.exitCode, 2);
    EXPECT_EQ(badValue.output,
              "springfist: --frames: expected a whole number of frames >= 0, got 'lots'\n" + app::Usage());
}

TEST(Binary, HelpPrintsTheUsageAndExitsZero) {
    const Outcome r = RunGame("--help");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output, app::Usage());
    // The equality above would also hold for an empty usage text; this makes sure it has content.
    EXPECT_NE(r.output.find("--headless"), std::string::npos);
}

TEST(Binary, VersionPrintsTheGameVersionAndExitsZero) {
    const Outcome r = RunGame("--version");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output, std::string("springfist ") + app::Version() + "\n");
    // The whole string must match: "1.2.3" passes, "1.2" and "1.2.3-beta" do not.
    EXPECT_TRUE(std::regex_match(app::Version(), std::regex("[0-9]+\\.[0-9]+\\.[0-9]+"))) << app::Version();
    // The other spelling of options, NAME=VALUE in one argument; the shell strips the quotes
    // around the path.
    const Outcome spelled = RunGame("--headless --frames=5 --data-dir='" + DataDir() + "'");
    EXPECT_EQ(spelled.exitCode, 0) << spelled.output;
    fs::remove_all(DataDir());
}

TEST(Binary, WithoutADisplayItSaysHowToRunHeadlessAndExitsOne) {
    // Naming a video driver that SDL does not have makes this fail on a desktop machine too, where
    // a window could otherwise open.
    const Outcome r = RunGame("--data-dir '" + DataDir() + "'", "SDL_VIDEODRIVER=nonexistent DISPLAY= WAYLAND_DISPLAY=");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    // Needed before the next check: on empty output, size() - 1 wraps around to npos, which is
    // also what find returns, so the comparison would pass.
    ASSERT_FALSE(r.output.empty());
    // The first newline is also the last character, so there is exactly one line.
    EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << "one line:\n" << r.output;
    EXPECT_NE(r.output.find("--headless"), std::string::npos) << r.output;
    fs::remove_all(DataDir());
}

TEST(Binary, WithoutHomeOrXdgDataHomeTheGameSaysWhereProgressGoes) {
    const fs::path cwd = fs::path(DataDir()) / "cwd";
    fs::create_directories(cwd);
    // No --data-dir here, as the fallback is what is tested. The scene path is absolute because
    // the run starts in an otherwise empty folder.
    const Outcome r = RunGame(std::string("--headless --frames 5 --scene '") + SPRINGFIST_SOURCE_DIR + "/content/scene.json'", "-u HOME -u XDG_DATA_HOME", cwd.string());
    EXPECT_EQ(r.exitCode, 0) << r.output;
    const std::string where = (cwd / ".springfist").string();
    size_t mentions = 0;
    // Counts every occurrence of the path, so a message printed twice gives 2 and fails.
    for (size_t at = r.output.find(where); at != std::string::npos; at = r.output.find(where, at + 1)) ++mentions;
    EXPECT_EQ(mentions, 1u) << r.output;
    EXPECT_NE(r.output.find("Neither HOME nor XDG_DATA_HOME is set"), std::string::npos) << r.output;
    EXPECT_TRUE(fs::exists(cwd / ".springfist/prefs.db"));
    fs::remove_all(DataDir());
}

TEST(Binary, FindsItsContentFromAnyFolderAndSaysWhereItLookedWhenItCannot) {
    const fs::path cwd = fs::path(DataDir()) / "elsewhere";
    fs::create_directories(cwd);
    // An absolute path, so the runs share one data folder whatever their working folder; the
    // leading space separates it from the options before it.
    const std::string data = " --data-dir '" + DataDir() + "/data'";
    // From another folder: the build knows its source tree.
    const Outcome anywhere = RunGame("--headless --frames 5" + data, "", cwd.string());
    EXPECT_EQ(anywhere.exitCode, 0) << anywhere.output;
    // Pointed at a folder without content: exit 1, saying where it looked and what to do.
    const std::string empty = (cwd / "no-content").string();
    // Same working folder as the run that just succeeded, so the variable alone makes the
    // difference: it takes precedence over the source tree the build knows.
    const Outcome nowhere = RunGame("--headless --frames 5" + data, "SPRINGFIST_CONTENT='" + empty + "'", cwd.string());
    EXPECT_EQ(nowhere.exitCode, 1) << nowhere.output;
    EXPECT_NE(nowhere.output.find("no game content (a folder with project.json) in " + empty), std::string::npos)
        << nowhere.output;
    EXPECT_NE(nowhere.output.find("set SPRINGFIST_CONTENT"), std::string::npos) << nowhere.output;
    EXPECT_NE(nowhere.output.find("--scene FILE"), std::string::npos) << nowhere.output;
    // An absolute scene path is named as given.
    const std::string missing = (cwd / "missing" / "scene.json").string();
    // The "missing" folder is never created, so opening must fail.
    const Outcome absolute = RunGame("--headless --frames 5 --scene '" + missing + "'" + data, "", cwd.string());
    EXPECT_EQ(absolute.exitCode, 1) << absolute.output;
    EXPECT_NE(absolute.output.find(missing + ": cannot open"), std::string::npos) << absolute.output;
    // The working folder lies inside the data folder and goes with it.
    fs::remove_all(DataDir());
}

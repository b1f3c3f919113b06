// The game as a player or a script starts it, given what breaks programs: a scene missing its
// managers, a data folder with an impossible name, a quit that comes while a win waits for its
// screen, a signal that stops a headless run.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/prefs/preferences.h"
#include "run_command.h"
#include "temp_dir.h"

namespace {

CommandResult Game(const std::string& args, const std::string& prefix = "timeout 60") {
    return RunCommand("cd '" SPRINGFIST_SOURCE_DIR "' && " + prefix + " '" + SPRINGFIST_BINARY + "' " + args + " 2>&1");
}

int Lines(const std::string& text) { return int(std::count(text.begin(), text.end(), '\n')); }

// A run whose player releases the A key (the shortcut that wins the level) at frame 11 and which
// ends after `frames` frames; it is recorded as ending on level 1.
std::string WinningRecord(const TempDir& dir, long long frames) {
    const std::string path = dir.Path("win-" + std::to_string(frames) + ".txt");
    std::ofstream(path) << "springfist-run 1\nseed 1\nstart-level 1\nstart-money 0\nscreen 540 960\n"
                           "event 10 keydown A\nevent 11 keyup A\nframes "
                        << frames << "\nend-level 1\nend-money 0\n";
    return path;
}

}  // namespace

TEST(Binary, SceneWithoutAManagerIsOneErrorNamingTheFileAndExitsOne) {
    TempDir dir;
    const std::string scene = dir.Path("scene.json");
    std::ofstream(scene) << R"({"objects": [{"name": "GameBoot", "components": [{"type": "GameBoot"}]}]})";
    const CommandResult r = Game("--headless --frames 10 --scene '" + scene + "'");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_EQ(Lines(r.output), 1) << r.output;
    EXPECT_NE(r.output.find(scene + ": the game's scene needs one PrefabManager, and has none"), std::string::npos)
        << r.output;
}

TEST(Binary, DataFolderWithANameTooLongForTheFileSystemPlaysWithAWarning) {
    TempDir dir;
    const std::string data = dir.Path(std::string(256, 'd'));
    const CommandResult r = Game("--headless --frames 30 --data-dir '" + data + "'");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("filesystem"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("progress of this run will not be saved"), std::string::npos) << r.output;
}

TEST(Binary, AWinWaitingForItsScreenIsStoredWhenTheRunEndsOrIsStopped) {
    TempDir dir;
    // The run ends half a second after the win, while the game still waits to show it.
    const CommandResult ended = Game("--headless --replay '" + WinningRecord(dir, 70) + "' --data-dir '" + dir.Path("a") + "'");
    EXPECT_NE(ended.output.find("level 2, money 30"), std::string::npos) << ended.output;
    {
        engine::PreferenceStore store(dir.Path("a/prefs.db"));
        EXPECT_EQ(store.GetInt("level"), 2);
        EXPECT_EQ(store.GetInt("money"), 30);
    }
    // SIGTERM stops a run that would go on for hours; what it won is stored as at its end.
    const CommandResult stopped = Game("--headless --replay '" + WinningRecord(dir, 10000000) + "' --data-dir '" +
                                           dir.Path("b") + "'",
                                       "timeout --preserve-status -s TERM 3");
    EXPECT_EQ(stopped.exitCode, 128 + 15) << stopped.output;
    engine::PreferenceStore store(dir.Path("b/prefs.db"));
    EXPECT_EQ(store.GetInt("level"), 2);
    EXPECT_EQ(store.GetInt("money"), 30);
}

namespace {

// A content folder of the test: the game's own files linked in, `project` as its project.json.
std::string ContentWithProject(const TempDir& dir, const std::string& project) {
    namespace fs = std::filesystem;
    const fs::path content = fs::path(dir.Path()) / "content";
    fs::create_directories(content);
    for (const auto& e : fs::directory_iterator(fs::path(SPRINGFIST_SOURCE_DIR) / "content")) {
        if (e.path().filename() != "project.json") fs::create_symlink(e.path(), content / e.path().filename());
    }
    std::ofstream(content / "project.json") << project;
    return content.string();
}

}  // namespace

TEST(Binary, ABrokenProjectFileIsOneErrorThatNamesItAndNothingElse) {
    TempDir dir;
    std::ifstream in(SPRINGFIST_SOURCE_DIR "/content/project.json");
    std::string project((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = project.find("\"Enemy\": 9,");
    ASSERT_NE(at, std::string::npos);
    project.replace(at, std::strlen("\"Enemy\": 9,"), "\"Enemy\": 99,");
    const std::string content = ContentWithProject(dir, project);
    const CommandResult r = Game("--headless --frames 5 --data-dir '" + dir.Path("data") + "'",
                                 "SPRINGFIST_CONTENT='" + content + "' timeout 60");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_EQ(Lines(r.output), 1) << r.output;
    EXPECT_NE(r.output.find(content + "/project.json: layers.Enemy: expected a layer number 0-31, got 99"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("scene.json"), std::string::npos) << r.output;
}

TEST(Binary, CheckLevelsTellsABrokenSharedTemplateOnceNotOncePerLevel) {
    namespace fs = std::filesystem;
    TempDir dir;
    // The game's content with a broken barrel, which three levels place.
    const fs::path content = fs::path(dir.Path()) / "content";
    const fs::path source = fs::path(SPRINGFIST_SOURCE_DIR) / "content";
    fs::create_directories(content / "templates");
    for (const auto& e : fs::directory_iterator(source)) {
        if (e.path().filename() != "templates") fs::create_symlink(e.path(), content / e.path().filename());
    }
    for (const auto& e : fs::directory_iterator(source / "templates")) {
        if (e.path().filename() != "props") fs::create_symlink(e.path(), content / "templates" / e.path().filename());
    }
    fs::create_directories(content / "templates/props");
    for (const auto& e : fs::directory_iterator(source / "templates/props")) {
        if (e.path().filename() != "barrel.json") fs::create_symlink(e.path(), content / "templates/props" / e.path().filename());
    }
    std::ofstream(content / "templates/props/barrel.json") << R"({"name": "Barrel", "components": [{"type": "RigidBody", "mass": "heavy"}]})";
    const CommandResult r = Game("--check-levels --seeds 2 --levels period-11,period-12,period-13",
                                 "SPRINGFIST_CONTENT='" + content.string() + "' timeout 120");
    size_t told = 0;
    for (size_t at = r.output.find("(RigidBody).mass: expected a number"); at != std::string::npos;
         at = r.output.find("(RigidBody).mass: expected a number", at + 1)) {
        ++told;
    }
    EXPECT_EQ(told, 1u) << r.output;
    EXPECT_NE(r.output.find("props/barrel.json: components[0] (RigidBody).mass: expected a number, got \"heavy\""),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("levels/period-12"), std::string::npos) << "every level still has its line:\n" << r.output;
}

// The windowed game as a player starts it: with no display at all, and for a screenshot with
// SDL's offscreen driver.

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "run_command.h"

namespace {

// A folder of this test process for data and pictures, so that nothing touches the user's
// progress and parallel runs do not meet.
std::string TempDir() {
    const auto dir = std::filesystem::temp_directory_path() / ("springfist-window-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir.string();
}

}  // namespace

TEST(Window, OnSdlsInvisibleDriverWithoutAScreenshotTheGameSaysHowToRunAndExits) {
    // With no display SDL falls back to its offscreen driver, where nobody could see or close
    // the window (asked for here, so that a desktop session cannot offer a real display).
    // `timeout` turns a game running invisibly forever into a failure.
    const std::string cmd = std::string("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen timeout 20 ") +
                            SPRINGFIST_BINARY + " --mute --no-analytics --data-dir '" + TempDir() + "' 2>&1";
    const CommandResult run = RunCommand(cmd);
    const std::string& out = run.output;
    EXPECT_EQ(run.exitCode, 1) << out;
    EXPECT_NE(out.find("--headless"), std::string::npos) << out;
    // One line of ours (libraries may add their own complaints about the missing display).
    int ours = 0;
    for (size_t at = 0; (at = out.find("springfist:", at)) != std::string::npos; ++at) ++ours;
    EXPECT_EQ(ours, 1) << out;
    std::filesystem::remove_all(TempDir());
}

TEST(Window, ScreenshotOptionWritesAPngOfTheWindowSize) {
    const std::string path = TempDir() + "/shot.png";
    const std::string cmd = std::string("cd '") + SPRINGFIST_SOURCE_DIR + "' && SDL_VIDEODRIVER=offscreen timeout 60 " +
                            SPRINGFIST_BINARY + " --screenshot " + path + " --at 0.25 --size 270x480 --mute " +
                            "--no-analytics --data-dir '" + TempDir() + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(pixels, nullptr) << path;
    stbi_image_free(pixels);
    std::filesystem::remove_all(TempDir());
    EXPECT_EQ(w, 270);
    EXPECT_EQ(h, 480);
}

TEST(Window, AStartPrintsNoDriverNoticesAndOneLineOfItsOwnWhereSoundIsMissing) {
    // The sound driver is SDL's choice here (no dummy driver): on a machine without a sound device
    // ALSA is tried, and its library would print its own lines.
    const std::string path = TempDir() + "/quiet.png";
    const CommandResult r = RunCommand(std::string("cd '") + SPRINGFIST_SOURCE_DIR +
                                       "' && env -u SDL_AUDIODRIVER -u MESA_DEBUG SDL_VIDEODRIVER=offscreen timeout 60 " +
                                       SPRINGFIST_BINARY + " --screenshot " + path +
                                       " --at 0.1 --size 270x480 --no-analytics --data-dir '" + TempDir() + "' 2>&1");
    std::filesystem::remove_all(TempDir());
    EXPECT_EQ(r.exitCode, 0) << r.output;
    for (const char* notice : {"ATTENTION", "ALSA lib", "mesa_glthread", "libEGL", "MESA"}) {
        EXPECT_EQ(r.output.find(notice), std::string::npos) << notice << " in:\n" << r.output;
    }
    size_t soundLines = 0;
    for (size_t at = r.output.find("sound device"); at != std::string::npos; at = r.output.find("sound device", at + 1)) {
        ++soundLines;
    }
    EXPECT_LE(soundLines, 1u) << r.output;
}

TEST(Window, ScreenshotIsTheSameWhetherOrNotMesaRunsTheDriverOnAThreadOfItsOwn) {
    // The threaded dispatch queues the frame's calls; reading the frame back must still see
    // every one of them, the UI's included.
    auto shot = [&](const char* threaded) {
        const std::string path = TempDir() + "/shot-" + threaded + ".png";
        const std::string cmd = std::string("cd '") + SPRINGFIST_SOURCE_DIR + "' && SDL_VIDEODRIVER=offscreen mesa_glthread=" +
                                threaded + " timeout 60 " + SPRINGFIST_BINARY + " --screenshot " + path +
                                " --at 0.25 --size 270x480 --mute --no-analytics --data-dir '" + TempDir() + "/" + threaded +
                                "' > /dev/null 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << threaded;
        int w = 0, h = 0, n = 0;
        unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 4);
        std::string out = pixels ? std::string(reinterpret_cast<const char*>(pixels), size_t(w) * size_t(h) * 4) : "";
        stbi_image_free(pixels);
        return out;
    };
    const std::string direct = shot("false"), threaded = shot("true");
    ASSERT_FALSE(direct.empty());
    EXPECT_TRUE(direct == threaded);
    std::filesystem::remove_all(TempDir());
}

TEST(Window, ClosingTheWindowEndsTheGameCleanly) {
    // SDL turns an interrupt into the same quit request as closing the window. The long
    // screenshot time keeps the offscreen window running until then.
    const std::string path = TempDir() + "/never.png";
    const std::string cmd = std::string("cd '") + SPRINGFIST_SOURCE_DIR +
                            "' && SDL_VIDEODRIVER=offscreen timeout --preserve-status -k 10 -s INT 2 " + SPRINGFIST_BINARY +
                            " --screenshot " + path + " --at 100000 --size 135x240 --mute --no-analytics --data-dir '" +
                            TempDir() + "' > /dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_FALSE(std::filesystem::exists(path));
    std::filesystem::remove_all(TempDir());
}

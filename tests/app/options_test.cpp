// Command-line parsing: good values land in the options, bad ones give one error line.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/runner.h"

using app::Options;
using app::ParseOptions;

// Feeds argument lists to ParseOptions and looks at the two things it returns, the filled-in
// options and an error text. One table holds lists that must parse without an error, each with a
// check on the resulting fields; the other holds lists that must be refused, each with its exact
// message. The last test calls DataDir instead and follows how the options, and failing them the
// environment, settle the folder. It changes XDG_DATA_HOME and HOME for the whole process, so it
// has to put both back before it ends.
TEST(Options, DefaultsWithoutArguments) {
    // The list carries no program name: in the tables below, too, the first element is already an
    // argument.
    const auto r = ParseOptions({});
    EXPECT_EQ(r.error, "");
    EXPECT_FALSE(r.options.headless);
    EXPECT_EQ(r.options.scene, "") << "the content folder's scene";
    // Left at this default, dataDir leaves the choice to DataDir, which then goes by the
    // environment (see the DataDir test).
    EXPECT_EQ(r.options.dataDir, "");
    EXPECT_EQ(r.options.width, 540);
    EXPECT_EQ(r.options.height, 960);
    // These must read as false until given. For frames, "not given" and 0 have to stay distinct:
    // --headless alone is refused further down, while --headless --frames 0 parses.
    EXPECT_FALSE(r.options.frames || r.options.seconds || r.options.level);
}

// Each row gets a parse of its own, so nothing carries over from one to the next. The check has no
// captures, which lets it convert to a plain function pointer, and it looks only at the fields its
// row is about. Limits are tried at the last accepted value: level 999999999, size 8192x64, and
// seed 2147483646 with 2 seeds, which ends exactly on 2147483647. A repeated option takes its last
// value, so newcomer followed by expert gives Expert.
TEST(Options, GoodValuesAreParsed) {
    const struct {
        std::vector<std::string> args;
        bool (*check)(const Options&);
    } cases[] = {
        {{"--headless", "--frames", "600"}, [](const Options& o) { return o.headless && o.frames == 600; }},
        {{"--headless", "--frames", "0"}, [](const Options& o) { return o.frames == 0; }},
        {{"--seconds", "2.5", "--headless"}, [](const Options& o) { return o.headless && o.seconds == 2.5; }},
        {{"--scene", "levels/x.json"}, [](const Options& o) { return o.scene == "levels/x.json"; }},
        {{"--data-dir", "/tmp/sf"}, [](const Options& o) { return o.dataDir == "/tmp/sf"; }},
        {{"--level", "12"}, [](const Options& o) { return o.level == 12; }},
        {{"--level", "999999999"}, [](const Options& o) { return o.level == 999999999; }},
        {{"--mute", "--no-analytics", "--autoplay"}, [](const Options& o) { return o.mute && o.noAnalytics && o.autoplay; }},
        {{"--screenshot", "shot.png", "--at", "1.5"},
         [](const Options& o) { return o.screenshot == "shot.png" && o.screenshotAt == 1.5; }},
        {{"--size", "720x1280"}, [](const Options& o) { return o.width == 720 && o.height == 1280; }},
        {{"--size", "8192x64"}, [](const Options& o) { return o.width == 8192 && o.height == 64; }},
        {{"--seed", "7", "--skill", "0.5"}, [](const Options& o) { return o.seed == 7 && o.skill == 0.5; }},
        {{"--autoplay"}, [](const Options& o) { return o.player == app::PlayerKind::Expert; }},
        {{"--autoplay", "--player", "newcomer"}, [](const Options& o) { return o.player == app::PlayerKind::Newcomer; }},
        {{"--check-levels", "--player", "newcomer", "--player", "expert"},
         [](const Options& o) { return o.player == app::PlayerKind::Expert; }},
        {{"--headless", "--replay", "run.txt"}, [](const Options& o) { return o.replay == "run.txt"; }},
        {{"--autoplay", "--record", "run.txt"}, [](const Options& o) { return o.record == "run.txt" && o.autoplay; }},
        {{"--check-levels", "--seeds", "2", "--seed", "2147483646"},
         [](const Options& o) { return o.seeds == 2 && o.seed == 2147483646; }},
        {{"--check-levels", "--seeds", "5", "--levels", "start-1,,levels/demo"},
         [](const Options& o) {
             // The list is split at its commas and the empty piece between the two adjacent ones
             // is dropped: "start-1,,levels/demo" gives two names, not three.
             return o.checkLevels && o.seeds == 5 && o.onlyLevels == std::vector<std::string>{"start-1", "levels/demo"};
         }},
        {{"--help"}, [](const Options& o) { return o.help; }},
        {{"-h"}, [](const Options& o) { return o.help; }},
        {{"--headless", "--help"}, [](const Options& o) { return o.help; }},  // help needs no frame count
        {{"--version"}, [](const Options& o) { return o.version && !o.help; }},
        {{"-V", "--headless"}, [](const Options& o) { return o.version; }},  // nor does the version
        // The value after '=' is the same as the next word; an empty value after '=' is a value too.
        {{"--headless", "--frames=10"}, [](const Options& o) { return o.headless && o.frames == 10; }},
        {{"--size=720x1280", "--seed=3", "--skill=0.25"},
         [](const Options& o) { return o.width == 720 && o.height == 1280 && o.seed == 3 && o.skill == 0.25; }},
        {{"--scene=a=b.json"}, [](const Options& o) { return o.scene == "a=b.json"; }},
        {{"--check-levels", "--levels=start-1"},
         [](const Options& o) { return o.onlyLevels == std::vector<std::string>{"start-1"}; }},
        // A value may look like an option: it is still the value of the option before it.
        {{"--scene", "--mute"}, [](const Options& o) { return o.scene == "--mute" && !o.mute; }},
    };
    // The expectations here do not stop the test, so one bad row still lets the rows after it run.
    for (const auto& c : cases) {
        const auto r = ParseOptions(c.args);
        std::string line;
        // The arguments are joined again just for the failure message, as a row has no name of its
        // own to tell it by.
        for (const auto& a : c.args) line += a + " ";
        EXPECT_EQ(r.error, "") << line;
        EXPECT_TRUE(c.check(r.options)) << line;
    }
}

// Pins the full wording of each message, so a changed text in the parser needs the same change
// here. Several rows sit one step past a limit that the good table accepts: level 1000000000,
// width 8193, and seed 2147483646 with 3 seeds, whose last seed would be 2147483648. Others are
// numbers only in part or out of range for their type, such as 2s, 1e3 for a whole number, or
// 1e999, which is too large for a double. The rest break rules between options, such as --frames
// without --headless.
TEST(Options, BadArgumentsGiveOneLineErrors) {
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--headless", "--frames", "10", "extra"}, "unknown option 'extra'"},
        {{"--headless", "--frames"}, "--frames needs a number of frames"},
        {{"--headless", "--frames", "abc"}, "--frames: expected a whole number of frames >= 0, got 'abc'"},
        {{"--headless", "--frames", "-1"}, "--frames: expected a whole number of frames >= 0, got '-1'"},
        {{"--headless", "--frames", "1e3"}, "--frames: expected a whole number of frames >= 0, got '1e3'"},
        {{"--headless", "--frames", "99999999999"}, "--frames: expected a whole number of frames >= 0, got '99999999999'"},
        {{"--headless", "--seconds", "nan"}, "--seconds: expected seconds >= 0, got 'nan'"},
        {{"--headless", "--seconds", "1e999"}, "--seconds: expected seconds >= 0, got '1e999'"},
        {{"--headless", "--seconds", "-2"}, "--seconds: expected seconds >= 0, got '-2'"},
        {{"--headless", "--seconds", "2s"}, "--seconds: expected seconds >= 0, got '2s'"},
        {{"--scene"}, "--scene needs a scene file"},
        {{"--data-dir", ""}, "--data-dir: expected a directory, got an empty name"},
        {{"--level", "0"}, "--level: expected a level number from 1 to 999999999, got '0'"},
        {{"--level", "1000000000"}, "--level: expected a level number from 1 to 999999999, got '1000000000'"},
        {{"--level", "2147483647"}, "--level: expected a level number from 1 to 999999999, got '2147483647'"},
        {{"--size", "720"}, "--size: expected WxH in pixels (each 64-8192), got '720'"},
        {{"--size", "10x10"}, "--size: expected WxH in pixels (each 64-8192), got '10x10'"},
        {{"--size", "640x"}, "--size: expected WxH in pixels (each 64-8192), got '640x'"},
        {{"--size", "16384x16384"}, "--size: expected WxH in pixels (each 64-8192), got '16384x16384'"},
        {{"--size", "8193x960"}, "--size: expected WxH in pixels (each 64-8192), got '8193x960'"},
        {{"--at", "-1"}, "--at: expected seconds >= 0, got '-1'"},
        {{"--headless"}, "--headless needs --frames N or --seconds S"},
        {{"--skill", "1.5"}, "--skill: expected a number from 0 to 1, got '1.5'"},
        {{"--seed", "-3"}, "--seed: expected a whole number >= 0, got '-3'"},
        {{"--player", "novice"}, "--player: expected expert or newcomer, got 'novice'"},
        {{"--player", "Newcomer"}, "--player: expected expert or newcomer, got 'Newcomer'"},
        {{"--player"}, "--player needs expert or newcomer"},
        {{"--seeds", "0"}, "--seeds: expected a whole number from 1 to 1000, got '0'"},
        {{"--check-levels", "--seeds", "3", "--seed", "2147483646"},
         "--check-levels: --seed 2147483646 with --seeds 3 goes past the largest seed, 2147483647"},
        {{"--levels", ","}, "--levels: expected template names separated by commas, got ','"},
        {{"--levels", "start-1"}, "--levels needs --check-levels"},
        {{"--replay", "a", "--autoplay"}, "--replay plays a recorded run: it takes no --autoplay, --record or --check-levels"},
        {{"--check-levels", "--frames", "4"},
         "--check-levels runs on its own: it takes no --record, --frames, --seconds or --screenshot"},
        {{"--frames", "5"}, "--frames and --seconds need --headless"},
        {{"--headless", "--frames=lots"}, "--frames: expected a whole number of frames >= 0, got 'lots'"},
        {{"--data-dir="}, "--data-dir: expected a directory, got an empty name"},
        {{"--mute=yes"}, "--mute takes no value, got '--mute=yes'"},
        {{"--bogus=1"}, "unknown option '--bogus=1'"},
        {{"-x"}, "unknown option '-x'"},
        {{"--s", "1"}, "unknown option '--s'"},  // an abbreviation of several options
        {{"--mute", "--", "--headless"}, "unknown option '--headless'"},
    };
    for (const auto& c : cases) {
        const auto r = ParseOptions(c.args);
        // r.error is a std::string, so this compares the characters and not the pointer held in
        // the row.
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.error.find('\n'), std::string::npos);
    }
}

// Walks through the sources of the folder: XDG_DATA_HOME if absolute, otherwise .local/share under
// HOME, with springfist added in both cases. A folder given in the options goes before either.
TEST(DataDir, FollowsXdgDataHomeOnlyWhenItIsAnAbsolutePath) {
    // These pointers are kept to tell, at the end, a variable that was unset (null) from one that
    // had a value.
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    // The values are copied because a later setenv or unsetenv may change or free the text getenv
    // pointed to. The null test comes first, as a std::string must not be built from a null
    // pointer.
    const std::string keepXdg = oldXdg ? oldXdg : "", keepHome = oldHome ? oldHome : "";
    // A fixed HOME makes the fallback paths in the table the same on every machine. The 1 tells
    // setenv to replace a value that is already there.
    setenv("HOME", "/home/player", 1);
    const struct {
        const char* xdg;
        const char* dir;
    } cases[] = {
        {"/data/xdg", "/data/xdg/springfist"},
        {"relative/xdg", "/home/player/.local/share/springfist"},  // a relative one is ignored
        {".", "/home/player/.local/share/springfist"},
        {"", "/home/player/.local/share/springfist"},
    };
    for (const auto& c : cases) {
        setenv("XDG_DATA_HOME", c.xdg, 1);
        EXPECT_EQ(app::DataDir(app::Options()), c.dir) << c.xdg;
    }
    // A folder given in the options is returned as it stands: relative is fine here, unlike in
    // XDG_DATA_HOME, and no springfist is added.
    app::Options given;
    given.dataDir = "mine";
    EXPECT_EQ(app::DataDir(given), "mine");
    // Puts the environment back for tests that run later in the same process. A variable that was
    // unset is removed, not set to an empty text. The checks above are EXPECTs, which do not
    // return early, so a failed one still gets here.
    if (oldXdg) setenv("XDG_DATA_HOME", keepXdg.c_str(), 1); else unsetenv("XDG_DATA_HOME");
    if (oldHome) setenv("HOME", keepHome.c_str(), 1); else unsetenv("HOME");
}

#pragma once
// Command-line options of the springfist executable.

#include <optional>
#include <string>
#include <vector>

#include "app/player_kind.h"

namespace app {

struct Options {
    bool headless = false;
    std::optional<int> frames;       // headless: frames to run
    std::optional<double> seconds;   // headless: game seconds to run
    std::string scene;               // empty: scene.json in the content folder
    std::string dataDir;             // empty: $XDG_DATA_HOME/springfist
    std::optional<int> level;        // start at this level number
    bool mute = false;
    bool noAnalytics = false;
    std::string screenshot;          // write a PNG of the window and quit
    double screenshotAt = 0;         // game seconds
    int width = 540, height = 960;   // window size in pixels
    bool autoplay = false;
    std::optional<int> seed;         // the automatic player's and the world's random seed
    double skill = 1;                // the automatic player: 0 only taps buttons, 1 plays its best
    PlayerKind player = PlayerKind::Expert;  // which automatic player plays
    std::string record;              // write the run's input to this file
    std::string replay;              // play the input of this file back
    bool checkLevels = false;        // play every level template headless and print a table
    int seeds = 3;                   // --check-levels: runs per level template, seeds 1..N
    std::vector<std::string> onlyLevels;  // --check-levels: these templates only (empty: all)
    bool help = false;
    bool version = false;            // print the version and exit
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the command line is good
};

/// Parses `args` (without the program name). Never exits; the caller prints and decides.
ParseResult ParseOptions(const std::vector<std::string>& args);
/// The usage text printed by --help and after a bad option.
std::string Usage();
/// The game's version, "MAJOR.MINOR.PATCH" (the build's project version).
const char* Version();

}  // namespace app

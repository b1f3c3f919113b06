#pragma once
// Command-line options of the springfist executable.

#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    std::optional<int> frames;       // headless: frames to run
    std::optional<double> seconds;   // headless: game seconds to run
    std::string scene = "content/scene.json";
    std::string dataDir;             // empty: $XDG_DATA_HOME/springfist
    std::optional<int> level;        // start at this level number
    bool mute = false;
    bool noAnalytics = false;
    std::string screenshot;          // write a PNG of the window and quit
    double screenshotAt = 0;         // game seconds
    int width = 540, height = 960;   // window size in pixels
    bool autoplay = false;
    bool help = false;
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the command line is good
};

/// Parses `args` (without the program name). Never exits; the caller prints and decides.
ParseResult ParseOptions(const std::vector<std::string>& args);
/// The usage text printed by --help and after a bad option.
std::string Usage();

}  // namespace app

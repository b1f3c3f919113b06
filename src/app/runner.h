#pragma once
// Running the game: headless (fixed frame time, deterministic) or in a window.

#include "app/options.h"

namespace app {

/// Runs the game as the options say and returns the process exit code.
int Run(const Options& options);
/// The data directory the options select ($XDG_DATA_HOME/springfist by default).
std::string DataDir(const Options& options);

}  // namespace app

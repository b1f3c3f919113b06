#pragma once
// `springfist --check-levels`: plays every level template headless with the automatic player,
// once per seed (from --seed on), and prints a table of wins, times and knock-outs.

#include <cstddef>

#include "app/options.h"

namespace app {

/// Runs the check the options ask for and returns the exit code: 1 when a level is never won at
/// skill 1 (or the content cannot be loaded), 0 otherwise.
int CheckLevels(const Options& options);
/// How many level runs the check plays at once: the cores this process may run on.
size_t UsableCores();

}  // namespace app

#pragma once
// Entry points fed arbitrary bytes by the libFuzzer targets (`make fuzz`) and by the corpus
// replay test. Each must return normally, whatever the bytes: bad content is an error message,
// never a crash.

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

/// Loads the bytes as a template against the game's own content and, when it loads, builds it
/// and runs a few frames. Lines "#file NAME" split off further templates, written as
/// "fuzz/NAME" beside the game's, so that an input can place copies of its own files.
/// Returns the load error ("" when it loaded).
std::string LoadTemplateAndRun(const uint8_t* data, size_t size);

/// Loads the bytes as the game's scene (the managers, the boot, the screens), with "#file"
/// templates as above, and when it loads plays it: the boot, a tap that starts the level, a few
/// seconds of a drag across the screen. Returns the load error ("" when it loaded).
std::string LoadSceneAndRun(const uint8_t* data, size_t size);

/// Uses the bytes as the preference store's file: opens it, reads and writes a few keys, saves
/// and opens it again.
void OpenPreferenceFile(const uint8_t* data, size_t size);

}  // namespace fuzz

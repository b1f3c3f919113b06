// The fuzzers' corpus replayed through the same entry points: every input that once stopped the
// process now loads or fails with one message naming the file and the JSON path.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "engine/core/log.h"
#include "targets.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes exactly as stored, with no newline translation. A file that cannot
// be opened gives an empty string rather than an error, so the table tests check that the path
// exists first.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Returns the loader's error message; an empty string means that the template loaded.
std::string Replay(const std::string& text) {
    return fuzz::LoadTemplateAndRun(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

const fs::path kCorpus = fs::path(SPRINGFIST_SOURCE_DIR) / "fuzz/corpus";

// Keeps the expected error lines of bad inputs off the test output.
struct QuietLog {
    QuietLog() { engine::Log::SetStderr(false); }
    // Puts back a fixed state, stderr on from Warning up, not whatever was set before. Being a
    // destructor, it also runs when a failed ASSERT leaves the test early.
    ~QuietLog() { engine::Log::SetStderr(true, engine::LogType::Warning); }
};

}  // namespace

TEST(FuzzCorpus, InputsThatOnceCrashedAreLoadErrorsNamingThePath) {
    // Each file maps to fragments that must all occur in its one message, in no checked order; the
    // text between them is free to change. The numbers sit past a type's range: 1e400 exceeds the
    // largest double, about 1.8e308, and 9223372036854775808 is one more than a signed 64-bit
    // integer holds.
    const std::map<std::string, std::vector<const char*>> expected = {
        {"huge-number.json", {"fuzz.json: bad JSON: ", "number overflow parsing '1e400'"}},
        {"sound-folder.json", {"fuzz.json: components[0] (AudioManager).buttonClick: ", "is a folder"}},
        {"sound-outside-content.json",
         {"fuzz.json: components[0] (AudioManager).buttonClick: expected a sound file under content/"}},
        {"deep-nesting.json", {"fuzz.json: bad JSON: nested deeper than 256 levels at line 1"}},
        {"enum-out-of-range.json", {"fuzz.json: components[0] (MeshRenderer).mesh: expected one of cube", "got 1000"}},
        {"enum-float.json", {"(MeshRenderer).mesh: expected a value name, got 1000000000000"}},
        {"enum-2pow63.json", {"(MeshRenderer).mesh: ", "got 9223372036854775808"}},
        {"instance-expansion.json", {"children[0].instance: ", "expands to more than 20000 objects"}},
        {"speed-controller-alone.json",
         {"fuzz.json: components[0] (SpeedController).player: SpeedController cannot work without this reference"}},
        {"player-without-animator.json", {"fuzz.json: components[1] (Player).animator: ", "got null"}},
    };
    QuietLog quiet;
    for (const auto& [file, fragments] : expected) {
        const fs::path path = kCorpus / "template" / file;
        ASSERT_TRUE(fs::exists(path)) << path;
        const std::string error = Replay(ReadAll(path));
        EXPECT_FALSE(error.empty()) << file << " loaded";
        for (const char* f : fragments) EXPECT_NE(error.find(f), std::string::npos) << file << ":\n  " << error << "\n  lacks: " << f;
    }
}

TEST(FuzzCorpus, ScenesThatOnceCrashedAreRefusedAtLoadNamingWhatIsWrong) {
    // Here one fragment is enough. In the case with two screens both paths read the same, so the
    // count is what tells the reader there are two objects.
    const std::map<std::string, const char*> expected = {
        {"without-prefab-manager.json", "scene.json: the game's scene needs one PrefabManager, and has none"},
        {"boot-alone.json", "scene.json: the game's scene needs one PrefabManager, and has none"},
        {"screen-twice.json",
         "scene.json: the game's scene needs exactly one CompleteLevelScreen, and has 2 (on "
         "\"Canvas/CompleteLevelScreen\", \"Canvas/CompleteLevelScreen\")"},
        {"level-in-scene.json", "scene.json: \"Extra\" (from levels/period-16) holds a Level, which cannot be placed"},
        {"level-under-screen.json",
         "scene.json: \"Canvas/GameScreen/Extra\" (from levels/start-1) holds a Level, which cannot be placed"},
    };
    QuietLog quiet;
    for (const auto& [file, fragment] : expected) {
        const fs::path path = kCorpus / "scene" / file;
        ASSERT_TRUE(fs::exists(path)) << path;
        // Kept in a named variable because the call below takes a raw pointer into it.
        const std::string text = ReadAll(path);
        const std::string error = fuzz::LoadSceneAndRun(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        // Also fails if the scene loads, since no fragment can be found in an empty error.
        EXPECT_NE(error.find(fragment), std::string::npos) << file << ":\n  " << error << "\n  lacks: " << fragment;
    }
}

// Results are ignored: reaching the end is the check, as a crash or a hang would prevent it.
// Walking the folders also covers inputs that the tables above do not list.
TEST(FuzzCorpus, EveryInputReturns) {
    QuietLog quiet;
    int inputs = 0;
    for (const auto& e : fs::directory_iterator(kCorpus / "template")) {
        Replay(ReadAll(e.path()));
        ++inputs;
    }
    for (const auto& e : fs::directory_iterator(kCorpus / "scene")) {
        const std::string text = ReadAll(e.path());
        fuzz::LoadSceneAndRun(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        ++inputs;
    }
    for (const auto& e : fs::directory_iterator(kCorpus / "prefs")) {
        const std::string bytes = ReadAll(e.path());
        // The size is passed along, so zero bytes inside the file do not cut the input short.
        fuzz::OpenPreferenceFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ++inputs;
    }
    // Keeps the test from passing on empty folders; the two tables alone name 15 files.
    EXPECT_GT(inputs, 10);
}

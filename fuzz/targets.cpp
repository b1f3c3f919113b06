/*
 * Turns raw bytes into files on disk and runs the engine on them as a template, a scene or a
 * preference store. The two world entry points start with PlaceFiles, which splits the input,
 * refills templates/fuzz and returns the main text as a view into the caller's bytes; a world is
 * then built over ContentDir() and stepped. Folder names carry the process id, so processes
 * running at once do not share them. Within a process they are shared and emptied on each call, so
 * calls must not overlap.
 */
#include "targets.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/prefs/preferences.h"
#include "engine/scene/world.h"

namespace fs = std::filesystem;

namespace fuzz {
namespace {

// A content folder of this process: the game's own files linked in, and templates/fuzz/ for the
// files an input brings along. Removed when the process exits.
const fs::path& ContentDir() {
    // Runs once, on the first call; later calls get the same path.
    static const fs::path dir = [] {
        const fs::path root = fs::temp_directory_path() / ("springfist-fuzz-" + std::to_string(getpid()));
        const fs::path source = fs::path(SPRINGFIST_SOURCE_DIR) / "content";
        std::error_code ec;
        fs::remove_all(root, ec);
        fs::create_directories(root / "content/templates/fuzz", ec);
        // The templates folder must be a real directory, not a link, or writing templates/fuzz
        // would write into the source tree. So it is skipped here and its entries are linked one
        // by one below.
        for (const auto& e : fs::directory_iterator(source, ec)) {
            if (e.path().filename() != "templates") fs::create_symlink(e.path(), root / "content" / e.path().filename(), ec);
        }
        for (const auto& e : fs::directory_iterator(source / "templates", ec)) {
            fs::create_symlink(e.path(), root / "content/templates" / e.path().filename(), ec);
        }
        // Registered before `dir` is fully constructed, so it runs after `dir` is destroyed; that
        // is why the path is built again rather than read from it.
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(fs::temp_directory_path() / ("springfist-fuzz-" + std::to_string(getpid())), ignored);
        });
        return root / "content";
    }();
    return dir;
}

// A name becomes a file name, so dots and slashes are refused: "enemy-2" passes, "../x" does not.
bool PlainName(std::string_view name) {
    if (name.empty() || name.size() > 32) return false;
    for (char c : name) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) return false;
    }
    return true;
}

// Splits "main text\n#file a\n{...}\n#file b\n{...}" into the main text and named files.
std::string_view Split(std::string_view text, std::vector<std::pair<std::string, std::string_view>>& files) {
    // The marker starts with a newline, so a "#file" on the very first line stays in the main
    // text.
    constexpr std::string_view marker = "\n#file ";
    size_t at = text.find(marker);
    const std::string_view main = text.substr(0, at);
    while (at != std::string_view::npos) {
        const size_t nameStart = at + marker.size();
        const size_t lineEnd = text.find('\n', nameStart);
        const std::string_view name = text.substr(nameStart, lineEnd == std::string_view::npos ? std::string_view::npos : lineEnd - nameStart);
        // For "M\n#file a\nX\n#file b\nY", `at` is 1, the name starts at 8 and lineEnd is 9; the
        // next marker is at 11, so the body is the one character at 10, "X".
        at = lineEnd == std::string_view::npos ? lineEnd : text.find(marker, lineEnd);
        // A last header with no newline after it has no body and is dropped.
        if (lineEnd == std::string_view::npos) break;
        const std::string_view body = text.substr(lineEnd + 1, at == std::string_view::npos ? std::string_view::npos : at - lineEnd - 1);
        if (PlainName(name)) files.emplace_back(std::string(name), body);
    }
    return main;
}

// Writes the input's "#file" templates under templates/fuzz/ and returns its main text.
std::string_view PlaceFiles(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::pair<std::string, std::string_view>> files;
    const std::string_view main = Split(text, files);
    const fs::path& content = ContentDir();
    std::error_code ec;
    fs::remove_all(content / "templates/fuzz", ec);
    fs::create_directories(content / "templates/fuzz", ec);
    // Each stream is a temporary, closed before the next file is opened. When a name comes twice,
    // the later body replaces the earlier.
    for (const auto& [name, body] : files) std::ofstream(content / "templates/fuzz" / (name + ".json"), std::ios::binary) << body;
    return main;
}

engine::WorldOptions FuzzWorldOptions() {
    engine::WorldOptions options;
    options.contentDir = ContentDir().string();
    options.analytics = false;
    return options;
}

}  // namespace

std::string LoadTemplateAndRun(const uint8_t* data, size_t size) {
    const std::string_view main = PlaceFiles(data, size);
    const engine::WorldOptions options = FuzzWorldOptions();
    std::string error;
    {
        engine::World world(options);
        auto loaded = world.GetAssets().Parse(main, "fuzz.json");
        if (loaded) {
            world.Instantiate(*loaded.Value());
            // Steps by the fixed frame time, not a clock, so the machine's speed does not change
            // the step.
            for (int i = 0; i < 3; ++i) world.Frame(world.GetTime().FixedFrameTime());
        } else {
            error = loaded.Error();
        }
    }
    // The same text as a scene file, when it looks like one.
    if (main.find("\"objects\"") != std::string_view::npos) {
        const fs::path scene = ContentDir() / "templates/fuzz/scene.json";
        std::ofstream(scene, std::ios::binary) << main;
        engine::World world(options);
        if (world.LoadScene(scene.string())) {
            for (int i = 0; i < 3; ++i) world.Frame(world.GetTime().FixedFrameTime());
        }
    }
    // Only the template's parse error is returned; a scene that fails to load leaves it as it was.
    return error;
}

std::string LoadSceneAndRun(const uint8_t* data, size_t size) {
    const std::string_view main = PlaceFiles(data, size);
    const fs::path scene = ContentDir() / "templates/fuzz/scene.json";
    // Written after PlaceFiles, which empties this folder; it replaces a "#file scene" part.
    std::ofstream(scene, std::ios::binary) << main;
    engine::World world(FuzzWorldOptions());
    auto& input = world.Get<engine::Input>();
    // The pointer positions below are in these pixels: {270, 480} is the middle.
    input.SetScreenSize(540, 960);
    // The load error is the one the game reports: catch it from the log.
    engine::LogCapture log;
    if (!world.LoadScene(scene.string())) {
        for (const auto& line : log.Lines()) {
            if (line.type == engine::LogType::Error) return line.text;
        }
        // Keeps a failure apart from "", which means loaded, when no error was logged.
        return "not loaded";
    }
    const float dt = world.GetTime().FixedFrameTime();
    auto frames = [&](int n) {
        for (int i = 0; i < n && !world.QuitRequested(); ++i) world.Frame(dt);
    };
    frames(5);
    // A tap in the middle starts the level; a slow drag across the lower screen punches.
    input.Push({engine::InputEvent::Type::PointerDown, 0, {270, 480}});
    // A frame between down and up, so that the press is not over within a single frame.
    frames(1);
    input.Push({engine::InputEvent::Type::PointerUp, 0, {270, 480}});
    frames(10);
    input.Push({engine::InputEvent::Type::PointerDown, 0, {100, 300}});
    for (int i = 0; i < 120 && !world.QuitRequested(); ++i) {
        // x climbs from 100 to 427 over 110 steps, then jumps back to 100; y cycles from 300 to
        // 339. Both stay on the screen.
        input.Push({engine::InputEvent::Type::PointerMove, 0, {100.0f + 3.0f * float(i % 110), 300.0f + float(i % 40)}});
        world.Frame(dt);
    }
    input.Push({engine::InputEvent::Type::PointerUp, 0, {200, 300}});
    frames(60);
    return "";
}

void OpenPreferenceFile(const uint8_t* data, size_t size) {
    static const fs::path dir = [] {
        const fs::path d = fs::temp_directory_path() / ("springfist-fuzz-prefs-" + std::to_string(getpid()));
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(fs::temp_directory_path() / ("springfist-fuzz-prefs-" + std::to_string(getpid())), ignored);
        });
        return d;
    }();
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    const fs::path file = dir / "prefs.db";
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the store opens it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));

    {
        engine::PreferenceStore store(file.string());
        // What the game reads at start, then a save on top of whatever the file held.
        volatile int sink = store.GetInt("level") + store.GetInt("money") + int(store.GetFloat("volume"));
        (void)sink;
        (void)store.GetString("name");
        (void)store.HasKey("isSound");
        store.SetInt("level", store.GetInt("level") + 1);
        store.SetString("name", "fuzz");
        store.Save();
    }
    {
        // The first store is destroyed by now, so this one has to start from the file.
        engine::PreferenceStore again(file.string());
        (void)again.GetInt("level");
    }
}

}  // namespace fuzz

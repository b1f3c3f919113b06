// The game's scene is refused at load when it lacks one of the objects the boot takes as the one
// of its kind, holds two, or places a level or the player itself.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/log.h"
#include "temp_dir.h"
#include "test_world.h"

using nlohmann::json;

namespace {

// Parses the file from the source tree on each call, so the working directory doesn't matter and
// every caller gets its own copy to edit. A file that can't be opened makes the parse throw.
json ShippedScene() {
    std::ifstream in(std::filesystem::path(SPRINGFIST_SOURCE_DIR) / "content/scene.json");
    return json::parse(in);
}

// The object at a path of names ("Canvas/GameScreen") in a scene's JSON.
json& At(json& scene, const std::string& path) {
    // Walks one name per turn: for "Canvas/GameScreen" the first slash is at 6, so the name is
    // "Canvas" and start becomes 7; the next search finds no slash, min turns npos into the length
    // 17, and start = 18 ends the loop.
    json* list = &scene["objects"];
    json* found = nullptr;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t slash = std::min(path.find('/', start), path.size());
        const std::string name = path.substr(start, slash - start);
        found = nullptr;
        for (json& o : *list) {
            // No break here: among siblings with the same name the last one wins.
            if (o.value("name", "") == name) found = &o;
        }
        // Throws because a function that returns a reference can't use the fatal gtest macros,
        // which return void; gtest reports the exception as a failure of the test.
        if (!found) throw std::runtime_error("no object " + path);
        // Gives a leaf an empty list, so the walk can go on and a caller can push to "children"
        // straight away.
        if (!found->contains("children")) (*found)["children"] = json::array();
        list = &(*found)["children"];
        start = slash + 1;
    }
    return *found;
}

// Erases every root of that name, not nested objects.
void RemoveRoot(json& scene, const std::string& name) {
    json& objects = scene["objects"];
    const size_t before = objects.size();
    for (size_t i = 0; i < objects.size(); ++i) {
        // Stepping back keeps the element that slid into slot i from being skipped. At i = 0 the
        // unsigned index wraps around and ++i brings it back to 0.
        if (objects[i].value("name", "") == name) objects.erase(i--);
    }
    // A name that matches nothing fails here, so a renamed root can't leave a case testing an
    // unedited scene.
    ASSERT_LT(objects.size(), before) << name;
}

// Copies the first component of the type onto the same object, which is why the expected error
// names one path twice.
void DoubleComponent(json& scene, const std::string& path, const std::string& type) {
    json& components = At(scene, path)["components"];
    for (const json& c : components) {
        if (c["type"] == type) {
            components.push_back(c);
            // Must leave at once: the push may reallocate the array this loop is walking.
            return;
        }
    }
    FAIL() << path << " has no " << type;
}

}  // namespace

TEST(GameScene, MissingOrDoubledManagersAndScreensAndPlacedLevelsAreOneLoadError) {
    const struct {
        const char* what;
        std::function<void(json&)> edit;
        // A fragment the logged error must contain, not the whole message.
        const char* error;
    } cases[] = {
        {"no PrefabManager", [](json& s) { RemoveRoot(s, "PrefabManager"); }, "needs one PrefabManager, and has none"},
        {"no UIManager", [](json& s) { RemoveRoot(s, "UIManager"); }, "needs one UIManager, and has none"},
        {"no ProjectManager", [](json& s) { RemoveRoot(s, "ProjectManager"); }, "needs one ProjectManager, and has none"},
        {"no AudioManager", [](json& s) { RemoveRoot(s, "AudioManager"); }, "needs one AudioManager, and has none"},
        {"no camera rig", [](json& s) { RemoveRoot(s, "CameraRig"); }, "needs one CameraFollow, and has none"},
        {"no GameBoot", [](json& s) { RemoveRoot(s, "GameBoot"); }, "needs one GameBoot, and has none"},
        {"two UIManager objects", [](json& s) { s["objects"].push_back(At(s, "UIManager")); },
         "needs exactly one UIManager, and has 2 (on \"UIManager\", \"UIManager\")"},
        {"MainScreen twice on its object", [](json& s) { DoubleComponent(s, "Canvas/MainScreen", "MainScreen"); },
         "needs exactly one MainScreen, and has 2 (on \"Canvas/MainScreen\", \"Canvas/MainScreen\")"},
        {"GameScreen twice", [](json& s) { DoubleComponent(s, "Canvas/GameScreen", "GameScreen"); },
         "needs exactly one GameScreen, and has 2"},
        {"CompleteLevelScreen twice",
         [](json& s) { DoubleComponent(s, "Canvas/CompleteLevelScreen", "CompleteLevelScreen"); },
         "needs exactly one CompleteLevelScreen, and has 2"},
        {"a level in the scene",
         [](json& s) { s["objects"].push_back({{"name", "Extra"}, {"instance", "levels/period-16"}}); },
         "\"Extra\" (from levels/period-16) holds a Level, which cannot be placed in a scene"},
        {"a level under a screen",
         [](json& s) { At(s, "Canvas/GameScreen")["children"].push_back({{"name", "Extra"}, {"instance", "levels/start-1"}}); },
         "\"Canvas/GameScreen/Extra\" (from levels/start-1) holds a Level"},
        {"the player in the scene",
         [](json& s) { s["objects"].push_back({{"name", "Runner"}, {"instance", "characters/player"}}); },
         "\"Runner\" (from characters/player) holds a Player"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        // A fresh scene per case, so edits never add up.
        json scene = ShippedScene();
        c.edit(scene);
        const std::string path = dir.Path("scene.json");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // LoadScene reads it.
        std::ofstream(path) << scene.dump(1);
        // The refusal is expected, so its error stays off the test's output; stderr is switched
        // back on right after the load.
        engine::Log::SetStderr(false);
        engine::LogCapture log;
        TestWorld tw;
        const bool loaded = tw.World().LoadScene(path);
        engine::Log::SetStderr(true, engine::LogType::Warning);
        EXPECT_FALSE(loaded) << c.what;
        // Fatal, since the messages below read the first captured line, which an empty log doesn't
        // have.
        ASSERT_EQ(log.Count(engine::LogType::Error), 1) << c.what;
        EXPECT_TRUE(log.Contains(path + ": ")) << c.what << ": " << log.Lines().front().text;
        EXPECT_TRUE(log.Contains(c.error)) << c.what << ": " << log.Lines().front().text << "\n  lacks: " << c.error;
        EXPECT_TRUE(tw.Scene().Roots().empty()) << c.what << ": nothing is built from a refused scene";
    }
    // The shipped scene, written back unchanged, loads.
    const std::string path = dir.Path("scene.json");
    // The control case: it shows that the refusals above come from the edits and not from parsing
    // and dumping the JSON.
    std::ofstream(path) << ShippedScene().dump(1);
    TestWorld tw;
    EXPECT_TRUE(tw.World().LoadScene(path));
}

// What the game's scene must hold, checked when a scene file loads. The boot takes the managers
// and the screens as the one instance of their type, so a scene missing one, or holding two,
// would start a game with a null service somewhere; it is refused at load instead, with the file
// and what is missing or doubled.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/content_names.h"
#include "engine/scene/template.h"
#include "engine/scene/type_registry.h"

namespace Infrastructure {
namespace {

// The objects the boot and the UI service take as the one of their kind. A scene holding any of
// them is the game's scene, and must hold each exactly once.
constexpr const char* kOnePerScene[] = {
    "GameBoot",    "PrefabManager",       "UIManager",       "AudioManager",   "ProjectManager", "CameraFollow",
    "MainScreen",  "GameScreen",          "CompleteLevelScreen", "FailLevelScreen", "SettingsScreen", "Notice",
};

// Built only by the factory, which hands them their services when the level starts: a copy placed
// in a scene would never get them.
constexpr const char* kNeverInScene[] = {"Level", "Player"};



struct Place {
    std::string object;  // "Canvas/MainScreen"
    std::string file;    // the template the object came from
};

void Collect(const engine::TemplateNode& node, const std::string& path,
             std::map<const engine::TypeDesc*, std::vector<Place>>& found) {
    for (const engine::ComponentDef& c : node.components) {
        if (c.type) found[c.type].push_back({path, node.file});
    }
    for (const engine::TemplateNode& child : node.children) {
        Collect(child, path.empty() ? child.name : path + "/" + child.name, found);
    }
}

std::vector<Place> PlacesOf(const char* typeName, const std::map<const engine::TypeDesc*, std::vector<Place>>& found) {
    std::vector<Place> places;
    const engine::TypeDesc* want = engine::TypeRegistry::Instance().Find(typeName);
    if (!want) return places;
    for (const auto& [type, at] : found) {
        if (type->IsA(*want)) places.insert(places.end(), at.begin(), at.end());
    }
    return places;
}

std::optional<std::string> CheckGameScene(const engine::Template& scene) {
    std::map<const engine::TypeDesc*, std::vector<Place>> found;
    for (const engine::TemplateNode& root : scene.root.children) Collect(root, root.name, found);

    for (const char* type : kNeverInScene) {
        const std::vector<Place> places = PlacesOf(type, found);
        if (places.empty()) continue;
        const Place& p = places.front();
        const std::string from =
            p.file.empty() || p.file == scene.file ? "" : " (from " + engine::ShortForMessage(engine::TemplateNameOfFile(p.file)) + ")";
        return "\"" + engine::ShortForMessage(p.object) + "\"" + from + " holds a " + type +
               ", which cannot be placed in a scene: the game builds it itself (levels and the player are "
               "listed in PrefabManager)";
    }

    bool gameScene = false;
    for (const char* type : kOnePerScene) gameScene = gameScene || !PlacesOf(type, found).empty();
    if (!gameScene) return std::nullopt;
    for (const char* type : kOnePerScene) {
        const std::vector<Place> places = PlacesOf(type, found);
        if (places.size() == 1) continue;
        if (places.empty()) return std::string("the game's scene needs one ") + type + ", and has none";
        std::string where;
        for (size_t i = 0; i < places.size() && i < 3; ++i) where += (i ? ", \"" : "\"") + engine::ShortForMessage(places[i].object) + "\"";
        if (places.size() > 3) where += ", ...";
        return std::string("the game's scene needs exactly one ") + type + ", and has " +
               std::to_string(places.size()) + " (on " + where + ")";
    }
    return std::nullopt;
}

}  // namespace

ENGINE_REGISTER_SCENE_RULE(CheckGameScene)

}  // namespace Infrastructure

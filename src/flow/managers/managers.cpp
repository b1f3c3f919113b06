// Registration of the prefab manager and the checks of its templates.

#include <map>
#include <string>

#include "engine/core/content_names.h"
#include "engine/assets/assets.h"
#include "engine/scene/template.h"
#include "engine/scene/type_registry.h"
#include "engine/scene/world.h"
#include "flow/managers/prefab_manager.h"
#include "game/level.h"
#include "game/player/player.h"

namespace Infrastructure::Managers {

// Managers wake before everything else of the scene, so the boot finds them registered.
constexpr int kManagerOrder = -100;

void PrefabManager::Describe(engine::TypeInfo<PrefabManager>& t) {
    t.ExecutionOrder(kManagerOrder);
    t.Field("isDemo", &PrefabManager::isDemo);
    t.Field("Demo", &PrefabManager::Demo);
    t.Field("StartLevels", &PrefabManager::StartLevels);
    t.Field("Levels", &PrefabManager::Levels);
    t.Field("Player", &PrefabManager::Player);
    t.Check(&PrefabManager::CheckTemplates);
}

namespace {
template <class T>
bool RootHas(const engine::TemplateRef& ref) {
    const engine::TypeDesc* want = engine::TypeRegistry::Instance().Of<T>();
    for (const engine::ComponentDef& c : ref.tmpl->root.components) {
        if (want && c.type && c.type->IsA(*want)) return true;
    }
    return false;
}

// Every object of a level is built when it loads and simulated while it plays: a level far above
// the largest shipped one (about 1,100 objects) would load and play for minutes.
constexpr size_t kMaxLevelObjects = 5000;



struct LevelSize {
    size_t objects = 0;
    // The template whose placed copies hold the most objects, with how many copies and objects.
    std::string largestFile;
    size_t largestCopies = 0, largestObjects = 0;
};

size_t CountTree(const engine::TemplateNode& node) {
    size_t n = 1;
    for (const engine::TemplateNode& child : node.children) n += CountTree(child);
    return n;
}

// Copies and objects per placed template, counting a copy only where it is not inside another
// copy of the same template.
void CountCopies(const engine::TemplateNode& node, const std::string& inside,
                 std::map<std::string, std::pair<size_t, size_t>>& perFile) {
    std::string now = inside;
    if (node.scopeRoot && node.file != inside) {
        auto& [copies, objects] = perFile[node.file];
        ++copies;
        objects += CountTree(node);
        now = node.file;
    }
    for (const engine::TemplateNode& child : node.children) CountCopies(child, now, perFile);
}

LevelSize MeasureLevel(const engine::TemplateNode& root) {
    LevelSize size;
    size.objects = CountTree(root);
    if (size.objects <= kMaxLevelObjects) return size;
    std::map<std::string, std::pair<size_t, size_t>> perFile;
    for (const engine::TemplateNode& child : root.children) CountCopies(child, root.file, perFile);
    for (const auto& [file, counts] : perFile) {
        if (counts.second > size.largestObjects) {
            size.largestFile = file;
            size.largestCopies = counts.first;
            size.largestObjects = counts.second;
        }
    }
    return size;
}

}  // namespace

engine::FieldResult PrefabManager::CheckTemplates(const PrefabManager& m) {
    // Every level number past the start levels comes from `Levels`, and the factory divides by
    // its length: an empty list could never play level S + 1.
    if (m.Levels.empty()) return engine::FieldError{".Levels", "expected at least one level template"};
    if (m.isDemo && !m.Demo.Named()) return engine::FieldError{".Demo", "expected a level template, since isDemo is set"};
    for (size_t i = 0; i < m.StartLevels.size(); ++i) {
        if (!m.StartLevels[i].Named()) return engine::FieldError{".StartLevels[" + std::to_string(i) + "]", "expected a level template"};
    }
    for (size_t i = 0; i < m.Levels.size(); ++i) {
        if (!m.Levels[i].Named()) return engine::FieldError{".Levels[" + std::to_string(i) + "]", "expected a level template"};
    }
    if (!m.Player) return engine::FieldError{".Player", "expected the player character's template"};
    if (!RootHas<Game::Player>(m.Player)) {
        return engine::FieldError{".Player", "template \"" + m.Player.name + "\" has no Player component on its root"};
    }
    return {};
}

engine::Result<void> PrefabManager::LoadLevelTemplate(engine::LazyTemplateRef& ref, const std::string& field) {
    if (!ref.tmpl) {
        auto loaded = GetWorld().GetAssets().Load(ref.name);
        if (!loaded) return engine::Result<void>::Fail(loaded.Error());
        ref.tmpl = loaded.Value();
    }
    if (!RootHas<Game::Level>(ref)) {
        return engine::Result<void>::Fail("PrefabManager." + field + ": template \"" + ref.name +
                                          "\" has no Level component on its root");
    }
    const LevelSize size = MeasureLevel(ref.tmpl->root);
    if (size.objects > kMaxLevelObjects) {
        std::string error = "PrefabManager." + field + ": level \"" + engine::ShortForMessage(ref.name) + "\" expands to " +
                std::to_string(size.objects) + " objects, more than the " + std::to_string(kMaxLevelObjects) +
                " a level may hold";
        if (!size.largestFile.empty()) {
            error += "; " + std::to_string(size.largestObjects) + " of them are " + std::to_string(size.largestCopies) +
                     " copies of \"" + engine::ShortForMessage(engine::TemplateNameOfFile(size.largestFile)) + "\"";
        }
        return engine::Result<void>::Fail(std::move(error));
    }
    return {};
}
ENGINE_REGISTER_COMPONENT(PrefabManager)

}  // namespace Infrastructure::Managers

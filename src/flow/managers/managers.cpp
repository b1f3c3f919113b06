// Registration of the prefab manager and the checks of its templates.

#include "engine/assets/assets.h"
#include "engine/assets/template.h"
#include "engine/assets/type_registry.h"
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

bool PrefabManager::LoadLevelTemplate(engine::LazyTemplateRef& ref, const std::string& field, std::string& error) {
    if (!ref.tmpl) {
        auto loaded = GetWorld().GetAssets().Load(ref.name);
        if (!loaded) {
            error = loaded.Error();
            return false;
        }
        ref.tmpl = loaded.Value();
    }
    if (!RootHas<Game::Level>(ref)) {
        error = "PrefabManager." + field + ": template \"" + ref.name + "\" has no Level component on its root";
        return false;
    }
    return true;
}
ENGINE_REGISTER_COMPONENT(PrefabManager)

}  // namespace Infrastructure::Managers

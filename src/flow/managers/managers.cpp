// Registration of the prefab manager and the checks of its templates.

#include "engine/assets/template.h"
#include "engine/assets/type_registry.h"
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

engine::FieldResult CheckLevel(const engine::TemplateRef& ref, const std::string& field) {
    if (!ref) return engine::FieldError{field, "expected a level template"};
    if (!RootHas<Game::Level>(ref)) {
        return engine::FieldError{field, "template \"" + ref.name + "\" has no Level component on its root"};
    }
    return {};
}
}  // namespace

engine::FieldResult PrefabManager::CheckTemplates(const PrefabManager& m) {
    // Every level number past the start levels comes from `Levels`, and the factory divides by
    // its length: an empty list could never play level S + 1.
    if (m.Levels.empty()) return engine::FieldError{".Levels", "expected at least one level template"};
    if (m.isDemo && !m.Demo) return engine::FieldError{".Demo", "expected a level template, since isDemo is set"};
    if (m.Demo) {
        if (auto e = CheckLevel(m.Demo, ".Demo")) return e;
    }
    for (size_t i = 0; i < m.StartLevels.size(); ++i) {
        if (auto e = CheckLevel(m.StartLevels[i], ".StartLevels[" + std::to_string(i) + "]")) return e;
    }
    for (size_t i = 0; i < m.Levels.size(); ++i) {
        if (auto e = CheckLevel(m.Levels[i], ".Levels[" + std::to_string(i) + "]")) return e;
    }
    if (!m.Player) return engine::FieldError{".Player", "expected the player character's template"};
    if (!RootHas<Game::Player>(m.Player)) {
        return engine::FieldError{".Player", "template \"" + m.Player.name + "\" has no Player component on its root"};
    }
    return {};
}
ENGINE_REGISTER_COMPONENT(PrefabManager)

}  // namespace Infrastructure::Managers

// Registration of the scene managers and the project manager's counters and analytics entry.

#include <stdexcept>

#include "engine/analytics/analytics.h"
#include "engine/assets/template.h"
#include "engine/assets/type_registry.h"
#include "engine/core/log.h"
#include "engine/prefs/preferences.h"
#include "engine/scene/world.h"
#include "flow/managers/prefab_manager.h"
#include "flow/managers/project_manager.h"
#include "flow/managers/ui_manager.h"
#include "game/level.h"
#include "game/player/player.h"
#include "ui/elements/notice.h"
#include "ui/screens/complete_level_screen.h"
#include "ui/screens/fail_level_screen.h"
#include "ui/screens/game_screen.h"
#include "ui/screens/main_screen.h"
#include "ui/screens/settings_screen.h"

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

void UIManager::Describe(engine::TypeInfo<UIManager>& t) {
    t.ExecutionOrder(kManagerOrder);
    t.Field("mainScreen", &UIManager::mainScreen);
    t.Field("gameScreen", &UIManager::gameScreen);
    t.Field("completeLevelScreen", &UIManager::completeLevelScreen);
    t.Field("failLevelScreen", &UIManager::failLevelScreen);
    t.Field("settingsScreen", &UIManager::settingsScreen);
    t.Field("notice", &UIManager::notice);
}
ENGINE_REGISTER_COMPONENT(UIManager)

void ProjectManager::Describe(engine::TypeInfo<ProjectManager>& t) {
    t.ExecutionOrder(kManagerOrder);
    t.Field("propsFeedbackCooldown", &ProjectManager::propsFeedbackCooldown);
}
ENGINE_REGISTER_COMPONENT(ProjectManager)

namespace {
// The world of the registered manager. It stays set until the manager's memory goes, after every
// destruction callback of the same frame, so that a level destroyed together with the scene (the
// game quitting) can still report that it was left.
engine::World* g_world = nullptr;

engine::World& WorldOf() {
    if (!g_world) throw std::runtime_error("ProjectManager is not registered");
    return *g_world;
}
}  // namespace

void ProjectManager::Awake() {
    SingletonBehaviour<ProjectManager>::Awake();
    if (instance() == this) g_world = &GetWorld();
}

ProjectManager::~ProjectManager() {
    if (g_world && instance() == nullptr) g_world = nullptr;
}

int ProjectManager::GetLevelCount() { return WorldOf().Get<engine::Preferences>().GetInt("LevelCount", 0); }
int ProjectManager::GetLoop() { return WorldOf().Get<engine::Preferences>().GetInt("LevelLoop", 0); }

void ProjectManager::SetLevelCount(int i) {
    auto& prefs = WorldOf().Get<engine::Preferences>();
    prefs.SetInt("LevelCount", i);
    prefs.Save();
}

void ProjectManager::SetLoop(int i) {
    auto& prefs = WorldOf().Get<engine::Preferences>();
    prefs.SetInt("LevelLoop", i);
    prefs.Save();
}

bool ProjectManager::AnalyticsAvailable() { return WorldOf().Get<engine::AnalyticsSystem>().Instance() != nullptr; }

void ProjectManager::SendEvent(const std::string& a, const EventParameters& dic, bool buffer) {
    engine::Log::Info("Send event {}", a);
    engine::Analytics* analytics = WorldOf().Get<engine::AnalyticsSystem>().Instance();
    if (!analytics) throw std::runtime_error("no analytics instance");
    engine::AnalyticsParameters params;
    for (const auto& [key, value] : dic) {
        if (const auto* i = std::get_if<int32_t>(&value)) params.Add(key, *i);
        else if (const auto* f = std::get_if<float>(&value)) params.Add(key, *f);
        else params.Add(key, std::get<std::string>(value));
    }
    analytics->ReportEvent(a, params);
    if (buffer) analytics->Flush();
}

}  // namespace Infrastructure::Managers

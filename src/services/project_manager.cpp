// The project manager's registration, its two level counters and the analytics entry point.

#include "services/project_manager.h"

#include <stdexcept>

#include "engine/analytics/analytics.h"
#include "engine/scene/type_registry.h"
#include "engine/core/log.h"
#include "engine/prefs/preferences.h"
#include "engine/scene/world.h"

namespace Infrastructure::Managers {

// Like every scene manager it wakes before the rest of the scene, so the boot finds it registered.
constexpr int kManagerOrder = -100;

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

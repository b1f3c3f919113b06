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

int ProjectManager::GetLevelCount(engine::World& world) { return world.Get<engine::Preferences>().GetInt("LevelCount", 0); }
int ProjectManager::GetLoop(engine::World& world) { return world.Get<engine::Preferences>().GetInt("LevelLoop", 0); }

// Stores i as given, with no range check or comparison with the old count, and saves at once.
void ProjectManager::SetLevelCount(engine::World& world, int i) {
    auto& prefs = world.Get<engine::Preferences>();
    prefs.SetInt("LevelCount", i);
    prefs.Save();
}

void ProjectManager::SetLoop(engine::World& world, int i) {
    auto& prefs = world.Get<engine::Preferences>();
    prefs.SetInt("LevelLoop", i);
    prefs.Save();
}

// Looks up the same instance that SendEvent requires, so callers can test for it instead of
// catching the throw.
bool ProjectManager::AnalyticsAvailable(engine::World& world) {
    return world.Get<engine::AnalyticsSystem>().Instance() != nullptr; }

void ProjectManager::SendEvent(engine::World& world, const std::string& a, const EventParameters& dic, bool buffer) {
    // Logged before the instance is looked up, so the line appears even when the call then throws
    // and nothing is reported.
    engine::Log::Info("Send event {}", a);
    engine::Analytics* analytics = world.Get<engine::AnalyticsSystem>().Instance();
    if (!analytics) throw std::runtime_error("no analytics instance");
    engine::AnalyticsParameters params;
    // Parameters are added in the caller's order, and a repeated key is passed on each time.
    for (const auto& [key, value] : dic) {
        // Each value keeps its own type: int32_t 3 takes the first branch, float 0.5 the second.
        // Only the string alternative remains for the last, so std::get matches there.
        if (const auto* i = std::get_if<int32_t>(&value)) params.Add(key, *i);
        else if (const auto* f = std::get_if<float>(&value)) params.Add(key, *f);
        else params.Add(key, std::get<std::string>(value));
    }
    analytics->ReportEvent(a, params);
    if (buffer) analytics->Flush();
}

}  // namespace Infrastructure::Managers

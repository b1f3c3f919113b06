#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/scene/type_registry.h"
#include "services/singleton_behaviour.h"

namespace Infrastructure::Managers {

/// A typed analytics parameter value: 32-bit integer, 32-bit float or text.
using EventValue = std::variant<int32_t, float, std::string>;
/// Analytics parameters in the order they were added.
using EventParameters = std::vector<std::pair<std::string, EventValue>>;

/// Project-wide tuning, the two level counters and the analytics entry point.
class ProjectManager : public SingletonBehaviour<ProjectManager> {
public:
    float propsFeedbackCooldown = 0.1f;  // seconds between the props' hit feedbacks

    void Awake() override;
    ~ProjectManager() override;

    /// The stored "LevelCount", 0 when missing.
    static int GetLevelCount();
    /// The stored "LevelLoop", 0 when missing.
    static int GetLoop();
    /// Writes "LevelCount" and flushes the store.
    static void SetLevelCount(int i);
    /// Writes "LevelLoop" and flushes the store.
    static void SetLoop(int i);
    /// Logs "Send event <a>", reports the event to analytics, and flushes it when `buffer`.
    /// Throws when there is no analytics instance (callers swallow it).
    static void SendEvent(const std::string& a, const EventParameters& dic, bool buffer);
    /// Whether an analytics instance exists.
    static bool AnalyticsAvailable();

    static void Describe(engine::TypeInfo<ProjectManager>& t);
};

}  // namespace Infrastructure::Managers

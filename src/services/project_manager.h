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

    // The operations work on the store and the analytics of `world`: the world is the one root
    // of the game's state, so they need no registered manager (a level destroyed with the scene,
    // the game quitting, still reports that it was left).
    /// The stored "LevelCount", 0 when missing.
    static int GetLevelCount(engine::World& world);
    /// The stored "LevelLoop", 0 when missing.
    static int GetLoop(engine::World& world);
    /// Writes "LevelCount" and flushes the store.
    static void SetLevelCount(engine::World& world, int i);
    /// Writes "LevelLoop" and flushes the store.
    static void SetLoop(engine::World& world, int i);
    /// Logs "Send event <a>", reports the event to analytics, and flushes it when `buffer`.
    /// Throws when there is no analytics instance (callers swallow it).
    static void SendEvent(engine::World& world, const std::string& a, const EventParameters& dic, bool buffer);
    /// Whether an analytics instance exists.
    static bool AnalyticsAvailable(engine::World& world);

    static void Describe(engine::TypeInfo<ProjectManager>& t);
};

}  // namespace Infrastructure::Managers

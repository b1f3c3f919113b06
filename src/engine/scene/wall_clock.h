#pragma once
// The wall clock of a world: whole seconds since the Unix epoch, in UTC. Game code that needs the
// date or real durations across a session (the analytics events' level time) reads it here, so
// that tests can set the time instead of waiting for it.

#include <cstdint>
#include <functional>
#include <utility>

#include "engine/scene/world.h"

namespace engine {

class WallClock : public System {
public:
    explicit WallClock(World& world) : System(world) {}

    /// Whole seconds since 1970-01-01 00:00 UTC: the system's clock unless a test replaced it.
    int64_t UnixSeconds() const { return now_ ? now_() : SystemUnixSeconds(); }
    /// Replaces the clock (an empty function goes back to the system's).
    void Set(std::function<int64_t()> now) { now_ = std::move(now); }

    static int64_t SystemUnixSeconds();

private:
    std::function<int64_t()> now_;
};

}  // namespace engine

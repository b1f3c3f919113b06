/*
 * Cuts the system clock's time since its epoch to whole seconds: 12.9 s gives 12.
 */
#include "engine/scene/wall_clock.h"

#include <chrono>

namespace engine {

int64_t WallClock::SystemUnixSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace engine

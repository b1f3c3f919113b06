#pragma once
// The timer service as the game sees it.

#include <string>

#include "services/i_service.h"

namespace Services::Timer {

class Timer;

/// Creates and keeps count-down timers by name. Timers returned are owned by the service; they
/// stay valid until removed (their destruction takes effect at the end of the frame).
class ITimerService : public Infrastructure::IService {
public:
    /// The timer under `key`, or null.
    virtual Timer* Get(const std::string& key) = 0;
    /// A new idle timer under `key` (duration `time`, open: no time left, when `isOpen`). When
    /// `key` is taken: null if `hard`, else the existing timer unchanged (its duration too).
    virtual Timer* Create(const std::string& key, float time, bool hard, bool isOpen) = 0;
    /// As the named form, under the next generated name "Timer0", "Timer1"... The number moves
    /// on whatever the named form returned.
    virtual Timer* Create(float time, bool hard, bool isOpen) = 0;
    /// Destroys the timer under `key` with its object and forgets it; unknown keys are ignored.
    virtual void Remove(const std::string& key) = 0;
    /// Destroys `timer` with its object and forgets it, when the service holds it.
    virtual void Remove(Timer* timer) = 0;
    /// Destroys every timer component (their objects stay), forgets them all and starts the
    /// generated names again at "Timer0".
    virtual void RemoveAll() = 0;
    /// For the game flow's reset: stops and destroys (with their objects) the timers that the
    /// unnamed `Create` made, and starts the generated names again at "Timer0". Named timers
    /// ("PropsFeedback") stay, running or not, so they are shared across levels.
    virtual void RemoveUnnamed() = 0;
};

}  // namespace Services::Timer

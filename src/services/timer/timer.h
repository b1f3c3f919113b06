#pragma once
// A count-down on its own scene object, used by the game as a cooldown flag.

#include "engine/core/event.h"
#include "engine/scene/component.h"

namespace engine {
template <class T> class TypeInfo;
}

namespace Services::Timer {

/// Counts its remaining time down with the scaled frame time while it works. Idle after creation;
/// `StartTimer` runs it for its duration; it becomes idle again when the time runs out (calling
/// `OnComplete`) or on `StopTimer`. Created by `TimerService`.
class Timer : public engine::Behaviour {
public:
    /// Listeners called once each time a started count-down reaches zero.
    engine::Event<> OnComplete;

    /// Duration = `time` seconds; remaining = 0 when `isOpen`, else `time`. Does not start counting.
    void Init(float time, bool isOpen);
    /// Starts (or restarts) the count-down from the full duration.
    void StartTimer();
    /// Stops at once: remaining 0, not working; no listener is called.
    void StopTimer();

    /// True while counting down.
    bool IsWork() const { return isWork; }
    /// Duration in seconds.
    float Time() const { return time; }
    void SetTime(float seconds) { time = seconds; }
    /// Seconds left (zero or below once run out).
    float Remaining() const { return timer; }

    void Update() override;

    static void Describe(engine::TypeInfo<Timer>& t);

private:
    float time = 0;   // duration, seconds
    float timer = 0;  // remaining, seconds
    bool isWork = false;
    unsigned starts_ = 0;  // counts StartTimer calls, to see a restart made by a listener
};

}  // namespace Services::Timer

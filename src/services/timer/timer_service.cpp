/*
 * Maps each key to a reference that reads null once its timer is destroyed, so lookups treat a
 * dead entry as absent. New timers are built by the keyed Create; the unnamed form makes up a key,
 * calls it, and records the key in unnamed_ only when a timer was really made. Forget keeps both
 * containers in step, and RemoveUnnamed relies on that record to spare named timers.
 */
#include "services/timer/timer_service.h"

#include <fmt/format.h>

#include <vector>

#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "services/timer/timer.h"

namespace Services::Timer {

TimerService::TimerService(engine::World& world) : world_(world) {
    MainObject = &world_.CreateObject(MainObjectName);
}

Timer* TimerService::Get(const std::string& key) {
    auto it = timers.find(key);
    return it == timers.end() ? nullptr : it->second.Get();
}

Timer* TimerService::Create(const std::string& key, float time, bool hard, bool isOpen) {
    auto it = timers.find(key);
    if (it != timers.end()) {
        // A timer whose object was destroyed from outside counts as absent: its key is free.
        if (Timer* existing = it->second.Get()) return hard ? nullptr : existing;
        Forget(it);
    }
    // The root may have been destroyed from outside; the timer's object is then created with no
    // parent passed.
    engine::SceneObject* root = MainObject.Get();
    engine::SceneObject& object = world_.CreateObject(key, root ? &root->GetTransform() : nullptr);
    Timer& timer = object.AddComponent<Timer>();
    timer.Init(time, isOpen);
    timers[key] = &timer;
    return &timer;
}

Timer* TimerService::Create(float time, bool hard, bool isOpen) {
    const std::string key = fmt::format("Timer{}", NoNameTimerNumber);
    // Checked before Create, which may hand back a timer that a caller made by name as "Timer0";
    // that one must not be recorded as unnamed.
    const bool existed = Get(key) != nullptr;
    Timer* timer = Create(key, time, hard, isOpen);
    if (!existed && timer) unnamed_.insert(key);
    ++NoNameTimerNumber;
    return timer;
}

void TimerService::Forget(std::map<std::string, engine::Ref<Timer>>::iterator it) {
    // Goes first, because it->first no longer exists once the map entry is erased.
    unnamed_.erase(it->first);
    timers.erase(it);
}

void TimerService::Remove(const std::string& key) {
    auto it = timers.find(key);
    if (it == timers.end()) return;
    if (Timer* t = it->second.Get()) world_.Destroy(&t->Object());
    Forget(it);
}

void TimerService::Remove(Timer* timer) {
    if (!timer) return;
    for (auto it = timers.begin(); it != timers.end(); ++it) {
        if (it->second.Get() == timer) {
            world_.Destroy(&timer->Object());
            Forget(it);
            // Forget has invalidated the iterator, so the loop must not go on.
            return;
        }
    }
}

void TimerService::RemoveAll() {
    for (auto& [key, ref] : timers) world_.Destroy(ref.Get());
    timers.clear();
    unnamed_.clear();
    NoNameTimerNumber = 0;
}

void TimerService::RemoveUnnamed() {
    // A copy, because Remove erases from unnamed_ while the loop runs.
    const std::vector<std::string> keys(unnamed_.begin(), unnamed_.end());
    for (const std::string& key : keys) {
        // Stopped first: its destruction waits for the end of the frame, and until then it must
        // not complete and call the listeners of the level being thrown away.
        if (Timer* t = Get(key)) t->StopTimer();
        Remove(key);
    }
    unnamed_.clear();
    NoNameTimerNumber = 0;
}

}  // namespace Services::Timer

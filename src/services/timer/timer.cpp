#include "services/timer/timer.h"

#include "engine/scene/type_registry.h"
#include "engine/scene/world.h"

namespace Services::Timer {

void Timer::Describe(engine::TypeInfo<Timer>& t) {
    t.Field("time", &Timer::time);
    t.Field("timer", &Timer::timer);
    t.Field("OnComplete", &Timer::OnComplete);
}
ENGINE_REGISTER_COMPONENT(Timer)

void Timer::Init(float time, bool isOpen) {
    this->time = time;
    timer = isOpen ? 0 : time;
}

void Timer::StartTimer() {
    isWork = true;
    timer = time;
    ++starts_;
}

void Timer::StopTimer() {
    timer = 0;
    isWork = false;
}

void Timer::Update() {
    if (!isWork) return;
    timer -= GetWorld().GetTime().deltaTime;
    if (timer > 0) return;
    const unsigned startsBefore = starts_;
    OnComplete.Invoke();
    // A listener that started the timer again keeps it running; otherwise it is idle now, with
    // its remaining time left at zero or below.
    if (starts_ == startsBefore) isWork = false;
}

}  // namespace Services::Timer

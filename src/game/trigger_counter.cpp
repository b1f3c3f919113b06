#include "game/trigger_counter.h"

#include "engine/scene/type_registry.h"

namespace Game {

void TriggerCounter::Describe(engine::TypeInfo<TriggerCounter>&) {}
ENGINE_REGISTER_COMPONENT(TriggerCounter)

void TriggerCounter::OnTriggerEnter(engine::Collider&) { ++newCount; }
void TriggerCounter::OnTriggerStay(engine::Collider&) { ++newCount; }

void TriggerCounter::OnPhysicsStepEnd() {
    // Runs after the step's trigger callbacks: close this step's count.
    if (!running) return;
    count = newCount;
    newCount = 0;
}

}  // namespace Game

#pragma once

#include "engine/scene/component.h"

namespace engine {
template <class T> class TypeInfo;
}

namespace Game {

/// Counts the colliders inside its trigger zone during the last completed physics step.
class TriggerCounter : public engine::Behaviour {
public:
    /// Colliders that were inside the zone during the last completed physics step.
    int Count() const { return count; }

    void OnEnable() override { running = true; }
    void OnDisable() override { running = false; }
    // The physics raises Enter on a collider's first step in the zone and Stay on the later
    // ones: both count, so a collider is counted in every step it is inside.
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnPhysicsStepEnd() override;

    static void Describe(engine::TypeInfo<TriggerCounter>& t);

private:
    int count = 0;
    int newCount = 0;
    bool running = false;  // the step-closing routine; stops with the component, keeping `count`
};

}  // namespace Game

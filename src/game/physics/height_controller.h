#pragma once

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
template <class T> class TypeInfo;
}

namespace Services::Input {
class LiteInputRigidbody;
}

namespace Game {

/// Lowers a drag handler's body onto the props its trigger zone passes over and lifts it back
/// to its base height when a prop leaves the zone. Works through the handler's pending vertical
/// offset, which the handler applies at its next physics step.
class HeightController : public engine::Behaviour {
public:
    engine::Ref<Services::Input::LiteInputRigidbody> inputRigidbody;
    float baseY = 0;     // the body's height at creation
    float currentY = 0;  // the height this controller has moved the handler to

    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    static void Describe(engine::TypeInfo<HeightController>& t);
};

}  // namespace Game

#pragma once
// Smooths an object's height towards a level chosen by the height zones it is in.

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {
template <class T> class TypeInfo;
class Collider;
}  // namespace engine

class HandController : public engine::Behaviour {
public:
    /// Height inside a zone tagged "HeightTrigger" and outside every zone.
    static constexpr float kLowHeight = 0.75f;
    static constexpr float kHighHeight = 1.6f;

    float smoothSpeed = 25;  // smoothing time, in frames
    float yPos = kHighHeight;  // the height it moves towards (world y)

    void LateUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    static void Describe(engine::TypeInfo<HandController>& t);

private:
    engine::Vector3 velocity{0, 0, 0};
};

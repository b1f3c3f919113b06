#pragma once
// Tells the drag component on its object whether any of its constraints clamped it this frame.

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
template <class T> class TypeInfo;
class AxisConstraint;
class LocalPositionConstraint;
}  // namespace engine

namespace Pinch {
class PinchCircleConstraint;
class PinchDragTranslateRigidbody;
}  // namespace Pinch

class ConstrainController : public engine::Behaviour {
public:
    void Awake() override;
    void Update() override;

    static void Describe(engine::TypeInfo<ConstrainController>& t);

private:
    // Taken from the own object when created; a constraint that is not there never clamps.
    engine::Ref<engine::AxisConstraint> axisConstraint;
    engine::Ref<engine::LocalPositionConstraint> localPositionConstraint;
    engine::Ref<Pinch::PinchCircleConstraint> circleConstraint;
    engine::Ref<Pinch::PinchDragTranslateRigidbody> drag;
};

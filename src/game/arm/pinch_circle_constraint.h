#pragma once
// Keeps its object within a cylinder around a centre (a circle, on the chosen axis).

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "game/arm/axis.h"

namespace engine {
template <class T> class TypeInfo;
class Transform;
}  // namespace engine

namespace Pinch {

class PinchCircleConstraint : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> center;
    float radius = 1;                 // world units from the cylinder's axis
    Axis constraintAxis = Axis::Y;    // the cylinder's axis: the position along it is left alone
    bool isConstrain = false;         // the last clamp moved the object

    void LateUpdate() override;
    /// Clamps `v` (world) into the cylinder; true when it changed it.
    bool Clamp(engine::Vector3& v) const;

    static void Describe(engine::TypeInfo<PinchCircleConstraint>& t);
};

}  // namespace Pinch

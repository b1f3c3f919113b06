/*
 * Pulls the object back to the cylinder's surface when it ends up outside, and keeps the outcome
 * in isConstrain for ConstrainController to read.
 */
#include "game/arm/pinch_circle_constraint.h"

#include "engine/scene/type_registry.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace Pinch {

void PinchCircleConstraint::Describe(engine::TypeInfo<PinchCircleConstraint>& t) {
    t.Field("center", &PinchCircleConstraint::center);
    t.Field("radius", &PinchCircleConstraint::radius);
    t.Field("constraintAxis", &PinchCircleConstraint::constraintAxis);
}
ENGINE_REGISTER_COMPONENT(PinchCircleConstraint)

bool PinchCircleConstraint::Clamp(engine::Vector3& v) const {
    if (!center) return false;
    engine::Vector3 k = center->Position();
    // Levelling the centre with the point makes w purely radial. On axis Y with centre (0,0,0) and
    // radius 1, (3,5,4) gives w = (3,0,4), length 5, and becomes (0.6,5,0.8).
    AxisComponent(k, constraintAxis) = AxisComponent(v, constraintAxis);
    const engine::Vector3 w = v - k;
    const float length = engine::Magnitude(w);
    if (length <= radius) return false;
    const engine::Vector3 n = length > 0.00001f ? w / length : engine::Vector3(0);
    v = k + n * radius;
    return true;
}

void PinchCircleConstraint::LateUpdate() {
    engine::Vector3 v = GetTransform().Position();
    isConstrain = Clamp(v);
    if (isConstrain) GetTransform().SetPosition(v);
}

}  // namespace Pinch

/*
 * Projects an object's position onto one world axis and pulls it back when the projection leaves a
 * range. Awake records the fallback origin, LateUpdate runs Clamp each frame and writes the
 * transform only when Clamp reports a change.
 */
#include "engine/input/axis_constraint.h"

#include <algorithm>

#include "engine/scene/type_registry.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace engine {

void AxisConstraint::Describe(TypeInfo<AxisConstraint>& t) {
    t.Field("center", &AxisConstraint::center);
    t.Field("axis", &AxisConstraint::axis);
    t.Field("minimum", &AxisConstraint::minimum);
    t.Field("maximum", &AxisConstraint::maximum);
}
ENGINE_REGISTER_COMPONENT(AxisConstraint)

void AxisConstraint::Awake() { origin_ = GetTransform().Position(); }

bool AxisConstraint::Clamp(Vector3& position) const {
    const float length = Magnitude(axis);
    // Written as a negated test so that a NaN length is turned away too, before the division
    // below.
    if (!(length > kEpsilon)) return false;  // no direction: nothing to keep to
    const Vector3 n = axis / length;
    const Vector3 o = center ? center->Position() : origin_;
    const float a = glm::dot(position - o, n);
    // A range given upside down is read the right way round.
    const float lo = std::min(minimum, maximum), hi = std::max(minimum, maximum);
    if (a >= lo && a <= hi) return false;
    // Only the excess along n is removed: with range [-1, 1] and a = 1.5 this adds n * -0.5.
    position += n * (std::clamp(a, lo, hi) - a);
    return true;
}

void AxisConstraint::LateUpdate() {
    Vector3 p = GetTransform().Position();
    isConstrain = Clamp(p);
    if (isConstrain) GetTransform().SetPosition(p);
}

}  // namespace engine

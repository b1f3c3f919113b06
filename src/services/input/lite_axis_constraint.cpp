#include "services/input/lite_axis_constraint.h"

#include "engine/scene/type_registry.h"
#include "engine/scene/transform.h"

namespace Services::Input {

ENGINE_REGISTER_ENUM(Axis, {"X", int(Axis::X)}, {"Y", int(Axis::Y)}, {"Z", int(Axis::Z)})

namespace {
// Clamps without std::clamp's precondition: limits in the wrong order are content, not a crash
// (the lower limit is tested first, so a value below both ends at minValue).
float ClampRange(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

float& Coordinate(engine::Vector3& v, Axis axis) {
    switch (axis) {
        case Axis::X: return v.x;
        case Axis::Y: return v.y;
        default: return v.z;  // unnamed axis values count as Z
    }
}
}  // namespace

void LiteAxisConstraint::Describe(engine::TypeInfo<LiteAxisConstraint>& t) {
    t.Base<LiteConstraintBehaviour>();
    t.Field("center", &LiteAxisConstraint::center);
    t.Field("axis", &LiteAxisConstraint::axis);
    t.Field("minValue", &LiteAxisConstraint::minValue);
    t.Field("maxValue", &LiteAxisConstraint::maxValue);
}
ENGINE_REGISTER_COMPONENT(LiteAxisConstraint)

bool LiteAxisConstraint::Constraint(engine::Vector3& position) {
    if (!center) return false;
    engine::Vector3 c = center->Position();
    const float m = Coordinate(c, axis);
    float& p = Coordinate(position, axis);
    const float a = p - m;
    if (!(a > maxValue || a < minValue)) return false;
    // Written back only when clamped: m + (p - m) can differ from p in the last bit, and a
    // position inside the limits must come back exactly as it went in.
    p = m + ClampRange(a, minValue, maxValue);
    return true;
}

}  // namespace Services::Input

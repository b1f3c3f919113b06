/*
 * Measures a position's x and z distance from a centre and scales an offset that is too long back
 * to the radius.
 */
#include "services/input/lite_circle_constraint.h"

#include <cmath>

#include "engine/scene/type_registry.h"
#include "engine/scene/transform.h"

namespace Services::Input {

void LiteCircleConstraint::Describe(engine::TypeInfo<LiteCircleConstraint>& t) {
    t.Base<LiteConstraintBehaviour>();
    t.Field("center", &LiteCircleConstraint::center);
    t.Field("radius", &LiteCircleConstraint::radius);
}
ENGINE_REGISTER_COMPONENT(LiteCircleConstraint)

bool LiteCircleConstraint::Constraint(engine::Vector3& position) {
    if (!center) return false;
    const engine::Vector3 c = center->Position();
    const float dx = position.x - c.x, dz = position.z - c.z;
    const float r = std::sqrt(dx * dx + dz * dz);
    if (r <= radius) return false;
    // Only the ground-plane offset is pulled in; the height stays as it was.
    const float nx = r > 0.00001f ? dx / r : 0.0f;
    // Reached near the centre only when radius is below 0.00001; the zero direction then avoids
    // dividing by zero.
    const float nz = r > 0.00001f ? dz / r : 0.0f;
    // With radius 2, offset (3, 4) has r = 5 and direction (0.6, 0.8), giving (1.2, 1.6).
    position.x = c.x + nx * radius;
    position.z = c.z + nz * radius;
    return true;
}

}  // namespace Services::Input

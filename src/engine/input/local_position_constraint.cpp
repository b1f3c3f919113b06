/*
 * Limits an object's local position to a box, one component at a time. LateUpdate hands a copy of
 * the position to Clamp and writes it back only if a component changed.
 */
#include "engine/input/local_position_constraint.h"

#include <algorithm>

#include "engine/scene/type_registry.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace engine {

void LocalPositionConstraint::Describe(TypeInfo<LocalPositionConstraint>& t) {
    // isConstrain is not registered: it is a result that LateUpdate overwrites each frame.
    t.Field("constrainX", &LocalPositionConstraint::constrainX);
    t.Field("constrainY", &LocalPositionConstraint::constrainY);
    t.Field("constrainZ", &LocalPositionConstraint::constrainZ);
    t.Field("minimum", &LocalPositionConstraint::minimum);
    t.Field("maximum", &LocalPositionConstraint::maximum);
}
ENGINE_REGISTER_COMPONENT(LocalPositionConstraint)

bool LocalPositionConstraint::Clamp(Vector3& local) const {
    const bool on[3] = {constrainX, constrainY, constrainZ};
    bool changed = false;
    for (int i = 0; i < 3; ++i) {
        if (!on[i]) continue;
        // Limits given in reverse are swapped, as std::clamp needs lo <= hi: 2 and -2 act as [-2,
        // 2], so 3 becomes 2 and counts as a change.
        const float lo = std::min(minimum[i], maximum[i]), hi = std::max(minimum[i], maximum[i]);
        const float v = std::clamp(local[i], lo, hi);
        changed |= v != local[i];
        local[i] = v;
    }
    return changed;
}

void LocalPositionConstraint::LateUpdate() {
    Vector3 p = GetTransform().LocalPosition();
    isConstrain = Clamp(p);
    if (isConstrain) GetTransform().SetLocalPosition(p);
}

}  // namespace engine

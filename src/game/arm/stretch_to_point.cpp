/*
 * Spans a segment from its parent's origin to a point by setting its local position, rotation and
 * scale.
 */
#include "game/arm/stretch_to_point.h"

#include "engine/scene/type_registry.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

void StretchToPoint::Describe(engine::TypeInfo<StretchToPoint>& t) {
    t.Field("end", &StretchToPoint::end);
    t.Field("restLength", &StretchToPoint::restLength);
    t.Field("width", &StretchToPoint::width);
}
ENGINE_REGISTER_COMPONENT(StretchToPoint)

void StretchToPoint::LateUpdate() { Stretch(); }

void StretchToPoint::Stretch() {
    engine::Transform& t = GetTransform();
    engine::Transform* parent = t.Parent();
    if (!end || !parent || restLength <= 0) return;
    // In the parent's space, so that the parent's scale (the forearm thinning) shapes the segment.
    const engine::Vector3 local = parent->InverseTransformPoint(end->Position());
    const float length = engine::Magnitude(local);
    // A zero length has no direction to normalise, so the segment is only flattened.
    if (length < engine::kEpsilon) {
        t.SetLocalScale({width, 0, width});
        return;
    }
    // The midpoint suits a mesh centred on its origin: an end at (0, 3, 0) with restLength 2 gives
    // y 1.5 and Y scale 1.5.
    t.SetLocalPosition(local * 0.5f);
    t.SetLocalRotation(engine::FromToRotation({0, 1, 0}, local / length));
    t.SetLocalScale({width, length / restLength, width});
}

/*
 * Stores a box's full edge lengths and turns them into scaled half extents for the physics shape.
 */
#include "engine/physics/box_collider.h"

#include <algorithm>

#include "engine/assets/type_registry.h"

namespace engine {

namespace {
constexpr float kMinExtent = 0.0005f;  // half a millimetre: sizes scaled to nothing stay valid
}

void BoxCollider::Describe(TypeInfo<BoxCollider>& t) {
    t.Base<Collider>();
    t.Field("size", &BoxCollider::size_);
}
ENGINE_REGISTER_COMPONENT(BoxCollider)

void BoxCollider::SetSize(const Vector3& size) {
    size_ = size;
    // Must follow the assignment, so that the new size is in place when the change is announced.
    ShapeChanged();
}

ColliderShape BoxCollider::MakeShape(const Vector3& scale) const {
    ColliderShape s;
    s.kind = ColliderShape::Box;
    Vector3 size;
    size.x = ValidSize(size_.x, 1, "size.x", 0);
    size.y = ValidSize(size_.y, 1, "size.y", 1);
    size.z = ValidSize(size_.z, 1, "size.z", 2);
    // An edge of 2 at scale 3 gives a half extent of 3; each axis has its own floor.
    s.halfExtents = glm::max(0.5f * size * scale, Vector3(kMinExtent));
    return s;
}

}  // namespace engine

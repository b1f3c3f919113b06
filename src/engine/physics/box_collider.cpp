/*
 * Describes a box by its full edge lengths and turns them into the half extents of a collision
 * shape. Sizes are checked when loaded through Describe, and again through ValidSize whenever
 * MakeShape builds the shape, which also covers values given to SetSize.
 */
#include "engine/physics/box_collider.h"

#include <algorithm>

#include "engine/scene/type_registry.h"
#include "engine/physics/internal/physics_detail.h"

namespace engine {

namespace {
constexpr float kMinExtent = 0.0005f;  // half a millimetre: sizes scaled to nothing stay valid
}

void BoxCollider::Describe(TypeInfo<BoxCollider>& t) {
    t.Base<Collider>();
    t.Field("size", &BoxCollider::size_);
    // Checked at load, so that the message names the template's file and path.
    t.Check([](const BoxCollider& c) -> FieldResult {
        for (int i = 0; i < 3; ++i) {
            // Phrased as what is accepted, so a NaN size fails both comparisons and reaches the
            // error.
            if (c.size_[i] > 0 && c.size_[i] <= kMaxColliderSize) continue;
            return FieldError{".size", fmt::format("expected sizes above 0 and at most {} units, got [{}, {}, {}]",
                                                   kMaxColliderSize, c.size_.x, c.size_.y, c.size_.z)};
        }
        return {};
    });
}
ENGINE_REGISTER_COMPONENT(BoxCollider)

void BoxCollider::SetSize(const Vector3& size) {
    size_ = size;
    ShapeChanged();
}

ColliderShape BoxCollider::MakeShape(const Vector3& scale) const {
    ColliderShape s;
    s.kind = ColliderShape::Box;
    Vector3 size;
    size.x = ValidSize(size_.x, 1, "size.x", 0);
    size.y = ValidSize(size_.y, 1, "size.y", 1);
    size.z = ValidSize(size_.z, 1, "size.z", 2);
    // Scaling comes before the floor: size 2 at scale 0.5 gives 0.5, while scale 0 gives
    // kMinExtent instead of a flat box.
    s.halfExtents = glm::max(0.5f * size * scale, Vector3(kMinExtent));
    return s;
}

}  // namespace engine

/*
 * Describes a sphere collider's radius to templates and turns it, with the object's scale, into
 * the shape physics uses.
 */
#include "engine/physics/sphere_collider.h"

#include <algorithm>

#include "engine/scene/type_registry.h"
#include "engine/physics/internal/physics_detail.h"

namespace engine {

void SphereCollider::Describe(TypeInfo<SphereCollider>& t) {
    t.Base<Collider>();
    t.Field("radius", &SphereCollider::radius_);
    // Checked at load, so that the message names the template's file and path.
    t.Check([](const SphereCollider& c) -> FieldResult {
        if (c.radius_ > 0 && c.radius_ <= kMaxColliderSize) return {};
        return FieldError{".radius", fmt::format("expected a radius above 0 and at most {} units, got {}",
                                                 kMaxColliderSize, c.radius_)};
    });
}
ENGINE_REGISTER_COMPONENT(SphereCollider)

void SphereCollider::SetRadius(float radius) {
    // Stored unchecked; MakeShape passes it through ValidSize.
    radius_ = radius;
    ShapeChanged();
}

ColliderShape SphereCollider::MakeShape(const Vector3& scale) const {
    ColliderShape s;
    s.kind = ColliderShape::Sphere;
    // A sphere cannot stretch, so the largest axis counts: radius 0.5 at scale (1, 3, 2) gives
    // 1.5. The floor keeps a zero scale from producing a zero radius.
    s.radius = std::max(ValidSize(radius_, 0.5f, "radius", 0) * std::max({scale.x, scale.y, scale.z}), 0.0005f);
    return s;
}

}  // namespace engine

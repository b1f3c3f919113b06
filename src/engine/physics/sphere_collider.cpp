/*
 * Stores a radius unchecked, signals each change, and derives the world-sized sphere from it on
 * request.
 */
#include "engine/physics/sphere_collider.h"

#include <algorithm>

#include "engine/assets/type_registry.h"

namespace engine {

void SphereCollider::Describe(TypeInfo<SphereCollider>& t) {
    t.Base<Collider>();
    t.Field("radius", &SphereCollider::radius_);
}
ENGINE_REGISTER_COMPONENT(SphereCollider)

void SphereCollider::SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
}

ColliderShape SphereCollider::MakeShape(const Vector3& scale) const {
    ColliderShape s;
    s.kind = ColliderShape::Sphere;
    // Radius 0.5 under scale (1, 3, 2) gives 1.5; a zero scale still leaves 0.0005, so the sphere
    // keeps some size.
    s.radius = std::max(ValidSize(radius_, 0.5f, "radius", 0) * std::max({scale.x, scale.y, scale.z}), 0.0005f);
    return s;
}

}  // namespace engine

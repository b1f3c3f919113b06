/*
 * Turns a capsule's radius, height and direction into the world-unit shape that physics works
 * with. Values are checked when a template loads, but the setters store what they are given and
 * call ShapeChanged, so MakeShape checks again and substitutes usable sizes.
 */
#include "engine/physics/capsule_collider.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/type_registry.h"
#include "engine/core/log.h"
#include "engine/physics/internal/physics_detail.h"
#include "engine/scene/scene_object.h"

namespace engine {

ENGINE_REGISTER_ENUM(CapsuleDirection, {"X", int(CapsuleDirection::X)}, {"Y", int(CapsuleDirection::Y)},
                     {"Z", int(CapsuleDirection::Z)})

void CapsuleCollider::Describe(TypeInfo<CapsuleCollider>& t) {
    t.Base<Collider>();
    t.Field("radius", &CapsuleCollider::radius_);
    t.Field("height", &CapsuleCollider::height_);
    t.Field("direction", &CapsuleCollider::direction_);
    // Checked at load, so that the message names the template's file and path. A height of zero
    // is a sphere.
    t.Check([](const CapsuleCollider& c) -> FieldResult {
        // Written as a negated range so that NaN, which fails both comparisons, is rejected as
        // well.
        if (!(c.radius_ > 0 && c.radius_ <= kMaxColliderSize)) {
            return FieldError{".radius", fmt::format("expected a radius above 0 and at most {} units, got {}",
                                                     kMaxColliderSize, c.radius_)};
        }
        if (!(c.height_ >= 0 && c.height_ <= kMaxColliderSize)) {
            return FieldError{".height", fmt::format("expected a height from 0 to {} units, got {}", kMaxColliderSize,
                                                     c.height_)};
        }
        return {};
    });
}
ENGINE_REGISTER_COMPONENT(CapsuleCollider)

void CapsuleCollider::SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    height_ = height;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(CapsuleDirection direction) {
    direction_ = direction;
    ShapeChanged();
}

ColliderShape CapsuleCollider::MakeShape(const Vector3& scale) const {
    ColliderShape s;
    s.kind = ColliderShape::Capsule;
    // Keeps the index into `scale` valid even if the enum holds a number outside 0 to 2.
    s.axis = std::clamp(int(direction_), 0, 2);
    const float along = scale[s.axis];
    const float across = std::max(scale[(s.axis + 1) % 3], scale[(s.axis + 2) % 3]);
    // With radius 0.5, height 2, direction Y and scale (1, 3, 2), `across` is 2 and the radius 1.
    // The floor keeps the radius above zero when the scale is zero.
    s.radius = std::max(ValidSize(radius_, 0.5f, "radius", 0) * across, 0.0005f);
    // A height of zero is a sphere; only a negative or broken one is an error.
    float height = height_;
    if (!std::isfinite(height) || height < 0 || height > kMaxColliderSize) height = ValidSize(height_, 2.0f, "height", 1);
    // Takes off the scaled radius, since height includes the caps: the example above gives 0.5 * 2
    // * 3 - 1 = 2.
    s.halfHeight = std::max(0.0f, 0.5f * height * along - s.radius);
    return s;
}

}  // namespace engine

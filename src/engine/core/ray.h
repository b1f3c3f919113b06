#pragma once
// A half-line in world space.

#include "engine/core/math.h"

namespace engine {

struct Ray {
    Vector3 origin{0, 0, 0};
    Vector3 direction{0, 0, 1};  // unit length

    Ray() = default;
    /// `direction` is normalised here (zero stays zero).
    Ray(const Vector3& o, const Vector3& d) : origin(o), direction(Normalized(d)) {}
    /// The point `distance` units along the ray.
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine

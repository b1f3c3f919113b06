/*
 * Finds the point of a box, sphere or capsule nearest to a given point, and measures a shape's
 * volume and inner radius. Shapes are solid: a point inside one is returned unchanged. The
 * ClosestPointOnShape overloads choose the method by shape kind, and capsules reduce to a sphere
 * around the nearest point of their inner segment.
 */
#include "engine/physics/closest_point.h"

#include <algorithm>
#include <cmath>

namespace engine {

Vector3 ClosestPointOnBox(const Vector3& centre, const Quaternion& rotation, const Vector3& halfExtents,
                          const Vector3& point) {
    const Vector3 local = glm::inverse(rotation) * (point - centre);
    const Vector3 clamped = glm::clamp(local, -halfExtents, halfExtents);
    // An inside point is untouched by the clamp, so the exact comparison holds; returning the
    // original avoids rounding from rotating there and back.
    if (clamped == local) return point;
    return centre + rotation * clamped;
}

Vector3 ClosestPointOnSphere(const Vector3& centre, float radius, const Vector3& point) {
    const Vector3 d = point - centre;
    const float len = glm::length(d);
    // Also covers a point at the centre, where the division below would be by zero.
    if (len <= radius) return point;
    return centre + d * (radius / len);
}

Vector3 ClosestPointOnCapsule(const Vector3& centre, const Quaternion& rotation, int axis, float radius,
                              float halfHeight, const Vector3& point) {
    Vector3 dir(0.0f);
    dir[std::clamp(axis, 0, 2)] = 1.0f;
    dir = rotation * dir;
    // Nearest point of the inner segment, then the sphere of `radius` around it.
    const float t = std::clamp(glm::dot(point - centre, dir), -halfHeight, halfHeight);
    // With half height 1 and radius 0.5, a point 3 along the axis gives t = 1 and a result at 1.5.
    return ClosestPointOnSphere(centre + dir * t, radius, point);
}

Vector3 ClosestPointOnShape(const ColliderShape& shape, const Vector3& centre, const Quaternion& rotation,
                            const Vector3& point) {
    switch (shape.kind) {
        case ColliderShape::Box: return ClosestPointOnBox(centre, rotation, shape.halfExtents, point);
        case ColliderShape::Sphere: return ClosestPointOnSphere(centre, shape.radius, point);
        case ColliderShape::Capsule:
            return ClosestPointOnCapsule(centre, rotation, shape.axis, shape.radius, shape.halfHeight, point);
    }
    return point;
}

// Does the same with the rotation given as a matrix. The columns must be perpendicular unit
// vectors, since dot products with them stand in for the inverse rotation.
Vector3 ClosestPointOnShape(const ColliderShape& shape, const Vector3& centre, const glm::mat3& axes,
                            const Vector3& point) {
    const Vector3 d = point - centre;
    switch (shape.kind) {
        case ColliderShape::Box: {
            const Vector3 local(glm::dot(axes[0], d), glm::dot(axes[1], d), glm::dot(axes[2], d));
            const Vector3 clamped = glm::clamp(local, -shape.halfExtents, shape.halfExtents);
            if (clamped == local) return point;
            return centre + axes[0] * clamped.x + axes[1] * clamped.y + axes[2] * clamped.z;
        }
        case ColliderShape::Sphere: return ClosestPointOnSphere(centre, shape.radius, point);
        case ColliderShape::Capsule: {
            const Vector3& dir = axes[std::clamp(shape.axis, 0, 2)];
            const float t = std::clamp(glm::dot(d, dir), -shape.halfHeight, shape.halfHeight);
            return ClosestPointOnSphere(centre + dir * t, shape.radius, point);
        }
    }
    return point;
}

float ShapeVolume(const ColliderShape& shape) {
    constexpr float kPi = 3.14159265358979f;
    switch (shape.kind) {
        // The factor 8 comes from doubling each of the three half extents.
        case ColliderShape::Box: return 8.0f * shape.halfExtents.x * shape.halfExtents.y * shape.halfExtents.z;
        case ColliderShape::Sphere: return 4.0f / 3.0f * kPi * shape.radius * shape.radius * shape.radius;
        case ColliderShape::Capsule: {
            const float r = shape.radius;
            // A cylinder of length twice halfHeight plus two caps that make one full sphere; at
            // halfHeight 0 only the sphere is left.
            return kPi * r * r * (2.0f * shape.halfHeight) + 4.0f / 3.0f * kPi * r * r * r;
        }
    }
    return 0;
}

float ShapeInnerRadius(const ColliderShape& shape) {
    switch (shape.kind) {
        case ColliderShape::Box:
            // The radius of the largest sphere around the centre that fits inside: half extents 1,
            // 2 and 3 give 1.
            return std::min({shape.halfExtents.x, shape.halfExtents.y, shape.halfExtents.z});
        case ColliderShape::Sphere:
        // A capsule's length does not matter here, as its radius limits the sphere.
        case ColliderShape::Capsule: return shape.radius;
    }
    return 0;
}

}  // namespace engine

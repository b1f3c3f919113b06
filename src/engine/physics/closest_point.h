#pragma once
// Closest points on the collider shapes, computed analytically in world space.

#include "engine/core/math.h"

namespace engine {

/// A collider's shape in world units (its object's scale applied). `axis` is the capsule's
/// long axis in the shape's own frame: 0 = X, 1 = Y, 2 = Z.
struct ColliderShape {
    enum Kind { Box, Sphere, Capsule };
    Kind kind = Box;
    Vector3 halfExtents{0.5f};  // box
    float radius = 0.5f;        // sphere and capsule
    float halfHeight = 0.5f;    // capsule: half the length of the segment between the cap centres
    int axis = 1;               // capsule
};

/// Closest point to `point` on or in the box centred at `centre` with rotation `rotation`.
/// A point inside the box is returned unchanged.
Vector3 ClosestPointOnBox(const Vector3& centre, const Quaternion& rotation, const Vector3& halfExtents,
                          const Vector3& point);
/// Closest point to `point` on or in a sphere; a point inside is returned unchanged.
Vector3 ClosestPointOnSphere(const Vector3& centre, float radius, const Vector3& point);
/// Closest point to `point` on or in a capsule whose segment runs along local `axis` (0, 1, 2)
/// for `halfHeight` either side of `centre`; a point inside is returned unchanged.
Vector3 ClosestPointOnCapsule(const Vector3& centre, const Quaternion& rotation, int axis, float radius,
                              float halfHeight, const Vector3& point);
/// Closest point on `shape` placed at `centre` with `rotation`.
Vector3 ClosestPointOnShape(const ColliderShape& shape, const Vector3& centre, const Quaternion& rotation,
                            const Vector3& point);
/// The same for a shape whose frame is given by its axes in world space (the columns of `axes`,
/// a rotation): cheaper when the rotation comes as a matrix.
Vector3 ClosestPointOnShape(const ColliderShape& shape, const Vector3& centre, const glm::mat3& axes,
                            const Vector3& point);
/// Volume of a shape in cubic world units.
float ShapeVolume(const ColliderShape& shape);
/// Radius of the largest sphere that fits in the shape (world units).
float ShapeInnerRadius(const ColliderShape& shape);

}  // namespace engine

#pragma once
// A capsule collider: a cylinder with hemispherical caps along one local axis. `height` is the
// whole length including the caps; a height under twice the radius makes it a sphere.

#include "engine/physics/collider.h"

namespace engine {

/// The local axis a capsule lies along.
enum class CapsuleDirection { X = 0, Y = 1, Z = 2 };

class CapsuleCollider : public Collider {
public:
    /// Radius in the object's local units (scaled by the larger of the two other axes' scales).
    float Radius() const { return radius_; }
    void SetRadius(float radius);
    /// Total length including the caps, in local units along `Direction()`.
    float Height() const { return height_; }
    void SetHeight(float height);
    CapsuleDirection Direction() const { return direction_; }
    void SetDirection(CapsuleDirection direction);

    static void Describe(TypeInfo<CapsuleCollider>& t);

protected:
    ColliderShape MakeShape(const Vector3& scale) const override;

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    CapsuleDirection direction_ = CapsuleDirection::Y;
};

}  // namespace engine

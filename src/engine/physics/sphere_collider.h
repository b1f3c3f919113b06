#pragma once
// A sphere collider around `center`; the largest axis of the object's scale scales the radius.

#include "engine/physics/collider.h"

namespace engine {

class SphereCollider : public Collider {
public:
    /// Radius in the object's local units.
    float Radius() const { return radius_; }
    void SetRadius(float radius);

    static void Describe(TypeInfo<SphereCollider>& t);

protected:
    ColliderShape MakeShape(const Vector3& scale) const override;

private:
    float radius_ = 0.5f;
};

}  // namespace engine

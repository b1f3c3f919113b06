#pragma once
// A box collider: `size` along the object's local axes, around `center`.

#include "engine/physics/collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    /// Full edge lengths in the object's local units (scaled with the object).
    const Vector3& Size() const { return size_; }
    void SetSize(const Vector3& size);

    static void Describe(TypeInfo<BoxCollider>& t);

protected:
    ColliderShape MakeShape(const Vector3& scale) const override;

private:
    Vector3 size_{1.0f};
};

}  // namespace engine

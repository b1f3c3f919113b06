#pragma once
// Touch-drag constraint: keeps its object's world position within a range along one world axis.

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {

template <class T> class TypeInfo;
class Transform;

/// After every frame's updates, clamps the object's offset from `center` along `axis` into
/// [`minimum`, `maximum`] (world units) and moves the object back onto that range when it
/// has left it; the other directions are left alone. `isConstrain` tells whether it did.
class AxisConstraint : public Behaviour {
public:
    Ref<Transform> center;      // origin of the range; none: where the object stood when created
    Vector3 axis{1, 0, 0};      // world direction of the range (any length but zero)
    float minimum = -1;         // world units along `axis` from the origin
    float maximum = 1;
    bool isConstrain = false;   // the last clamp moved the object

    void Awake() override;
    void LateUpdate() override;
    /// Clamps `position` (world) as the component does; true when it changed it.
    bool Clamp(Vector3& position) const;

    static void Describe(TypeInfo<AxisConstraint>& t);

private:
    Vector3 origin_{0, 0, 0};
};

}  // namespace engine

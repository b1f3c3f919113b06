#pragma once
// Touch-drag constraint: keeps its object's local position inside a box.

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

template <class T> class TypeInfo;

/// After every frame's updates, clamps each chosen component of the object's local position
/// into [`minimum`, `maximum`] (the parent's units). `isConstrain` tells whether it moved it.
class LocalPositionConstraint : public Behaviour {
public:
    bool constrainX = true, constrainY = false, constrainZ = true;
    Vector3 minimum{-1, -1, -1};
    Vector3 maximum{1, 1, 1};
    bool isConstrain = false;  // the last clamp moved the object

    void LateUpdate() override;
    /// Clamps `local` as the component does; true when it changed it.
    bool Clamp(Vector3& local) const;

    static void Describe(TypeInfo<LocalPositionConstraint>& t);
};

}  // namespace engine

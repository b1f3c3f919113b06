#pragma once

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {
template <class T> class TypeInfo;
}

namespace Services::Input {

/// A bound on the target position of a `LiteInputRigidbody` on the same object.
class LiteConstraintBehaviour : public engine::Behaviour {
public:
    /// Moves `position` (world space) inside the bound when it lies outside; returns true when
    /// it did clamp it.
    virtual bool Constraint(engine::Vector3& position) = 0;

    static void Describe(engine::TypeInfo<LiteConstraintBehaviour>& t);
};

}  // namespace Services::Input

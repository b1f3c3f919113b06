#pragma once

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class RigidBody;
template <class T> class TypeInfo;
}  // namespace engine

/// Drives its object's rigid body along the object's forward axis every physics step, at
/// forward × step length × `forceMult` units per second (so the speed follows the step length).
class VelocityMove : public engine::Behaviour {
public:
    float forceMult = 100.0f;

    void Start() override;
    void FixedUpdate() override;

    static void Describe(engine::TypeInfo<VelocityMove>& t);

private:
    engine::Ref<engine::RigidBody> rb;
};

#pragma once

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class RigidBody;
template <class T> class TypeInfo;
}  // namespace engine

/// Caps the speed of its object's rigid body every physics step, keeping its direction.
class VelocityClamp : public engine::Behaviour {
public:
    float maxVelocity = 10.0f;  // world units per second

    void Awake() override;
    void FixedUpdate() override;

    static void Describe(engine::TypeInfo<VelocityClamp>& t);

private:
    engine::Ref<engine::RigidBody> rb;
};

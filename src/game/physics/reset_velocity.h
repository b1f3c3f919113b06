#pragma once

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class RigidBody;
template <class T> class TypeInfo;
}  // namespace engine

/// Stops its object's rigid body every frame: forces and pushes received between two frames
/// move it only until the next frame's update.
class ResetVelocity : public engine::Behaviour {
public:
    void Awake() override;
    void Update() override;

    static void Describe(engine::TypeInfo<ResetVelocity>& t);

private:
    engine::Ref<engine::RigidBody> rb;
};

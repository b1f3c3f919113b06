#pragma once
// Carries the fist's body to its target every physics step.

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
template <class T> class TypeInfo;
class RigidBody;
class Transform;
}  // namespace engine

class HandFollower : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> target;

    void Awake() override;
    void FixedUpdate() override;

    static void Describe(engine::TypeInfo<HandFollower>& t);

private:
    engine::Ref<engine::RigidBody> rb;
};

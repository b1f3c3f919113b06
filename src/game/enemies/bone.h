#pragma once
// One part of an enemy's ragdoll: its own body and collider, kinematic and off while the enemy
// is alive, free once it is knocked out.

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
template <class T> class TypeInfo;
class Collider;
class RigidBody;
}  // namespace engine

namespace Game::Enemies {

class Bone : public engine::Behaviour {
public:
    /// The rigid body on the bone's own object (fetched when the bone is created; null if none).
    engine::RigidBody* Rb() const { return rb.Get(); }
    /// The collider on the bone's own object (fetched when the bone is created; null if none).
    engine::Collider* Col() const { return col.Get(); }

    void Awake() override;

    static void Describe(engine::TypeInfo<Bone>& t);

private:
    engine::Ref<engine::RigidBody> rb;
    engine::Ref<engine::Collider> col;
};

}  // namespace Game::Enemies

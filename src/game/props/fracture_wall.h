#pragma once
// A breakable wall: an intact visual, its own collider and body, and pre-cut pieces that become
// free bodies when the arm, a prop or an enemy strikes it hard enough, when one of those begins
// a trigger contact with it, or when an explosion reaches it. It breaks once.

#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "game/props/i_explosive.h"

namespace engine {
template <class T> class TypeInfo;
class Collider;
class RigidBody;
class SceneObject;
}  // namespace engine

class Fracture;

class FractureWall : public engine::Behaviour, public Game::IExplosive {
public:
    engine::Ref<engine::SceneObject> visualWall;   // hidden when the wall breaks
    std::vector<engine::Ref<Fracture>> fractures;  // the pieces, in a fixed order
    float punchImpulse = 0;  // collision impulse from the arm (tag "Punch") that breaks the wall
    float propImpulse = 0;   // collision impulse from a prop (tag "Prop") that breaks the wall
    float enemyImpulse = 0;  // collision impulse from a knocked-out body (tag "EnemyInactive")
    bool firstPunch = false; // true once broken

    /// Breaks the wall once: hides the visual, frees every piece (dynamic body, solid collider
    /// on), then switches the wall's own collider off and makes its body kinematic. Later calls
    /// do nothing. Pieces already destroyed are skipped.
    void DestroyWall();
    /// Breaks the wall, then passes the explosion to every piece in `fractures` order.
    void Explode(engine::Vector3 force, engine::Vector3 epicenter, float radius) override;

    engine::Collider* GetCollider() const { return collider.Get(); }
    engine::RigidBody* Rb() const { return rb.Get(); }

    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    static void Describe(engine::TypeInfo<FractureWall>& t);

private:
    engine::Ref<engine::Collider> collider;
    engine::Ref<engine::RigidBody> rb;
};

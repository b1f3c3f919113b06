#pragma once
// The common body of every enemy: alive, it is driven by its animator and its root collider
// stands for the whole body; knocked out, its bones become a free ragdoll, re-tagged
// "EnemyInactive", and its skin fades to white. The standing enemy, the gunner and the runner
// derive from it and call its contact handlers from their own callbacks.

#include <cstdint>
#include <vector>

#include "engine/scene/type_registry.h"
#include "engine/core/math.h"
#include "engine/scene/ref.h"
#include "game/enemies/i_bullet_target.h"
#include "game/entity_contracts.h"
#include "game/props/i_explosive.h"

namespace engine {
class Animator;
class Collider;
class RigidBody;
class SkinnedMeshRenderer;
struct Collision;
}  // namespace engine

namespace Game::Props {
class Bullet;
}

namespace Game::Enemies {

class Bone;

class EnemyBehaviour : public StartableBehaviour, public IExplosive, public IBulletTarget {
public:
    enum class EnemyState : int32_t { Animated = 0, RagDoll = 1 };

    EnemyBehaviour();

    float MinimumPush;   // lower clamp of the punch impulse
    float MaximumPush;   // upper clamp of the punch impulse
    float MultiplyPush;  // arm speed × root mass → punch impulse
    /// Arm speed (length of its per-frame displacement) from which the arm shoves the enemy;
    /// negative: never.
    float impulseToPunch = 0;
    /// Arm speed from which the arm knocks the enemy out; negative: never.
    float impulseToHardPunch = 0;
    /// Prop collision impulse from which a prop knocks the enemy out.
    float propForceToHit = 0;
    /// Scales explosion forces on the bones (applied twice: the force grows with its square).
    float selfExplosionMultiplier = 0;
    /// Collision impulse of a knocked-out body ("EnemyInactive") that knocks this enemy out.
    float targetImpulseFromEnemy = 0;
    /// Kept with the settings; nothing reads it.
    float targetImpulseFromBullet = 0;
    /// World units the enemy may drop below its start height before it collapses.
    float YThreshold = 0;
    EnemyState currentState = EnemyState::Animated;
    // Components
    std::vector<engine::Ref<Bone>> bones;  // ragdoll parts, in a fixed order
    engine::Ref<engine::Collider> collider;     // the living body
    engine::Ref<engine::RigidBody> rigidbody;   // the root body; punch impulses go here
    engine::Ref<engine::SkinnedMeshRenderer> skinnedMeshRenderer;
    engine::Ref<engine::Animator> animator;
    // Particle
    engine::TemplateRef punch;       // spawned where a light punch lands
    engine::TemplateRef heavyPunch;  // spawned where a hard punch lands

    /// The enemy's own life: true from creation until it is knocked out, never true again. Not
    /// the engine's `IsAlive()` (whether the component still exists), which a knocked-out enemy
    /// keeps until its level goes.
    bool IsEnemyAlive() const { return isAlive; }

    /// Stores the level (which gives the services) and sets up the living body.
    void Init(Level* level) override;
    bool IsPlay() const override { return isPlay; }
    /// Starts acting; records the start height for the fall check.
    void StartGame() override;
    /// Stops acting (no fall check; the kinds stop shooting or running).
    void StopGame() override;

    /// Knock-out by an explosion: each bone gets an explosion force of ‖force‖ ×
    /// `selfExplosionMultiplier`² from `epicenter` within `radius` (world units).
    void Explode(engine::Vector3 force, engine::Vector3 epicenter, float radius) override;
    /// Remembers the bullet sent back at this enemy (non-owning).
    void SetBullet(Props::Bullet* bullet) final;
    /// True while the remembered bullet's object still exists.
    bool IsBullet() const final;

    /// Collapses without a push when the enemy has dropped more than `YThreshold` below its start
    /// height; only while in play.
    virtual void CheckY();
    virtual void TriggerRagdollGravity();
    /// Light-punch feedback at world point `hit`: particle, sound.
    virtual void Punch(engine::Vector3 hit);
    /// Hard-punch feedback at `hit`: particle, sound, camera shake.
    virtual void HardPunch(engine::Vector3 hit);
    /// Feedback hook for a prop hit; nothing here.
    virtual void PropPunch(engine::Vector3 hit);
    /// A prop hit with `force` (collision impulse on the enemy) at `hit`: knocks the enemy out
    /// when ‖force‖ ≥ `propForceToHit`, pushing the bones towards `hit`.
    virtual void TriggerRagdollProp(engine::Vector3 force, engine::Vector3 hit);
    /// A hit graded by the punch thresholds; logs its magnitude and thresholds.
    virtual void TriggerRagdollPlayer(engine::Vector3 force, engine::Vector3 hit);
    /// Knock-out with a small random sideways push (ragdolls and bullets).
    virtual void TriggerRagdollEnemy();
    /// Knock-out: frees the bones, gives each the impulse 2 × `direction` (`magnitude` does not
    /// scale it), re-tags them "EnemyInactive", switches to ragdoll and fades the skin.
    virtual void TriggerRagdoll(float magnitude, engine::Vector3 direction);
    /// Knock-out with an explosion force of ‖force‖ × `selfExplosionMultiplier` on every bone.
    virtual void TriggerRagdollExplode(engine::Vector3 force, engine::Vector3 epicenter, float radius);
    virtual void SetState(EnemyState state);
    virtual void AnimatedEnemy();
    virtual void RagDollEnemy();
    /// Fades the skin to opaque white over 0.5 s.
    virtual void ChangeColor();
    virtual void EnableRagdoll();
    virtual void DisableRagdoll();
    virtual void EnableCollider();
    virtual void DisableCollider();
    virtual void EnableAnimator();
    virtual void DisableAnimator();

    /// The punch impulse for an arm displacement `velocity` (world units per frame): clamped to
    /// [`MinimumPush`, `MaximumPush`].
    float PunchImpulse(const engine::Vector3& velocity) const;
    /// The start height recorded by `StartGame`.
    float DefaultY() const { return defaultY; }

    /// Joins the level above it (GetEnemies); subclasses that wake call this first.
    void Awake() override;
    void OnDestroy() override;

    static void Describe(engine::TypeInfo<EnemyBehaviour>& t);

protected:
    /// A trigger contact began with `other`: the punching arm shoves or knocks the enemy out.
    void Hit(engine::Collider& other);
    /// A collision began: knocked-out bodies hard enough, and bullets, knock the enemy out.
    void Hit(const engine::Collision& collision);

    Level* level = nullptr;
    bool isPlay = false;

private:
    bool isAlive = true;
    float defaultY = 0;
    engine::Ref<Props::Bullet> bullet;
    engine::Ref<Level> registeredIn;  // the level whose registry lists this enemy
};

}  // namespace Game::Enemies

#pragma once
// The contract of every prop: how a contact becomes a game event (a punch by the arm, a hit from
// another prop, a hit on an enemy or on the player, an explosion nearby). The dispatchers here
// decide which event a contact is; each kind of prop decides what the event does.

#include "engine/scene/type_registry.h"
#include "engine/core/math.h"
#include "engine/scene/ref.h"
#include "game/entity_contracts.h"
#include "game/props/i_explosive.h"

namespace engine {
class Collider;
class RigidBody;
class SceneObject;
struct Collision;
}  // namespace engine

class PunchArm;
namespace Services::Audio {
class AudioService;
}
namespace Services::Haptic {
class HapticService;
}
namespace Game {
class CameraShaker;
}

namespace Game::Props {

class PropBehaviour : public InitableBehaviour, public IExplosive {
public:
    PropBehaviour();

    float MinimumPush;   // lower clamp of the push from an arm punch (impulse)
    float MaximumPush;   // upper clamp of that push
    float MultiplyPush;  // factor from arm speed (world units per frame) to push
    /// Thresholds pass when value ≥ threshold and threshold ≥ 0; a negative one switches its
    /// event off. Compared with the arm's speed for trigger contacts (units per frame) and with
    /// the collision impulse for collisions.
    float impulseToPunch = 0;
    float impulseToHardPunch = 0;
    /// Lowest collision impulse from a body tagged "Prop" that counts as a prop hit.
    float impulseFromProp = 0;
    /// Scales the explosion forces this prop receives.
    float explosionForce = 0;

    /// True once the prop was struck in a way that lets the world border remove it.
    virtual bool IsHit() const = 0;

    // ---- Events, called by the dispatchers below ----
    /// The arm passed through the prop (trigger contact) fast enough for a punch.
    virtual void Punch(engine::Collider& other) = 0;
    /// The arm passed through the prop fast enough for a hard punch.
    virtual void HardPunch(engine::Collider& other) = 0;
    /// A collider tagged "Punch" struck the prop hard enough for a punch.
    virtual void Punch(const engine::Collision& collision) = 0;
    /// ... hard enough for a hard punch.
    virtual void HardPunch(const engine::Collision& collision) = 0;
    /// A body tagged "Prop" struck the prop with at least `impulseFromProp`.
    virtual void PropPunch(const engine::Collision& collision) = 0;
    /// The prop collided with a living enemy (after the enemy was told of the hit).
    virtual void EnemyHit(const engine::Collision& collision) = 0;
    /// The prop collided with the player's body (after the player was told of the hit).
    virtual void PlayerHit(const engine::Collision& collision) = 0;

    /// Graded threshold: passes when `value` ≥ `threshold` and `threshold` ≥ 0.
    static bool Passes(float value, float threshold) { return threshold >= 0 && value >= threshold; }
    /// The point where a collision touched: its first contact point, or (for a contact found by a
    /// sweep, which has no points) the other collider's point nearest to `self`.
    static engine::Vector3 FirstContactPoint(const engine::Collision& collision, const engine::Vector3& self);
    /// The arm probe on the object of `other`, or null.
    static const PunchArm* FindPunchArm(const engine::Collider& other);
    /// Fist displacement over the last frame (world units per frame) and unit direction of travel.
    static engine::Vector3 ArmVelocity(const PunchArm& arm);
    static engine::Vector3 ArmDir(const PunchArm& arm);

    static void Describe(engine::TypeInfo<PropBehaviour>& t);

protected:
    /// Trigger contact: a `PunchArm` on the other object with speed ≥ `impulseToHardPunch` gives
    /// `HardPunch`, else with speed ≥ `impulseToPunch` gives `Punch`; anything else nothing.
    void Hit(engine::Collider& other);
    /// Collision: the arm's "Punch" collider, a "Prop" body, an enemy, the player, in that order;
    /// the steps do not exclude each other.
    void Hit(const engine::Collision& collision);
    /// A collider tagged "Enemy" whose body carries an enemy: tells the enemy (it decides whether
    /// it falls), then `EnemyHit`.
    void CheckEnemyHit(const engine::Collision& collision);

    /// Copies `effect` at `position` with no rotation, plays it and hands it to the level's
    /// registry under "particle". Does nothing without a template or a level.
    void SpawnParticle(const engine::TemplateRef& effect, const engine::Vector3& position) const;
    /// Gives `body` the impulse clamp(`MultiplyPush` × arm speed × `massFactor`, `MinimumPush`,
    /// `MaximumPush`) along the arm's direction.
    void PushByArm(const PunchArm& arm, engine::RigidBody& body, float massFactor) const;

    /// The level's services and the camera's shaker, or null when the prop has no level yet (or
    /// the level was built without them, as in a bare test world).
    Services::Audio::AudioService* Audio() const;
    Services::Haptic::HapticService* Haptic() const;
    CameraShaker* Shaker() const;

    /// The level, stored by the kinds' `Init`.
    engine::Ref<Level> level;
};

}  // namespace Game::Props

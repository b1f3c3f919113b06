#pragma once
// The gunner: turns on the spot towards where a bullet fired now would meet the running player,
// and after an aiming delay fires bullets there at a fixed rate while the player is in range
// and ahead of it.

#include "game/enemies/enemy_behaviour.h"

namespace engine {
class Transform;
}
namespace Services::Timer {
class Timer;
}

namespace Game::Enemies {

class EnemyGun : public EnemyBehaviour {
public:
    engine::Ref<engine::Transform> muzzle;  // bullets appear here; the aim is computed from here
    engine::TemplateRef bulletPrefab;       // a template whose root carries a Bullet
    float bulletVelocity = 0;               // world units per second, also assumed by the aim
    float bulletVelocityReflect = 0;        // handed to the bullet as its second speed
    float fireDelay = 0;                    // seconds between shots
    float aimDelay = 0;                     // seconds from entering range to the first shot
    float maxAngle = 0;                     // degrees: firing cone around the player's direction of travel
    float distanceToPlayer = 0;             // world units: range
    float rotateLerp = 0;                   // degrees per second
    engine::Ref<engine::Transform> target;  // the player's transform, set by Init
    float speed = 0;                        // kept with the settings; the gunner does not move

    /// Stores the level, sets up the living body, creates the two timers (idle) and finds the player.
    void Init(Level* level) override;
    /// Stops acting and shooting.
    void StopGame() override;
    /// Entering range: starts the aiming delay unless already shooting.
    void StartShot();
    void StopShot();
    /// Starts or stops the shooting cycle by the distance to the player; not once knocked out.
    void CalculateDistance();
    /// Turns towards the aim point by at most `rotateLerp` degrees per second.
    void RotateToPreemptive();
    /// Fires one bullet at the aim point from the muzzle, when the gunner is within the cone.
    void Shot();
    bool IsShooting() const { return isShooting; }
    Services::Timer::Timer* TimerFire() const { return timerFire.Get(); }
    Services::Timer::Timer* TimerAiming() const { return timerAiming.Get(); }

    /// Where a projectile from `obj` at speed `objVelocity` meets a target at `target` moving at
    /// `targetVelocity` along the unit `targetDirection` (horizontal distance; speeds in units
    /// per second). The target's own position when they never meet (a standing target, a
    /// projectile no faster than the target).
    static engine::Vector3 GetPointIntersection(engine::Vector3 obj, float objVelocity, engine::Vector3 target,
                                                float targetVelocity, engine::Vector3 targetDirection);

    void Awake() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    static void Describe(engine::TypeInfo<EnemyGun>& t);

private:
    engine::Vector3 AimPoint() const;

    engine::Ref<Services::Timer::Timer> timerFire;
    engine::Ref<Services::Timer::Timer> timerAiming;
    bool isShooting = false;
};

}  // namespace Game::Enemies

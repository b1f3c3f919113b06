#pragma once
// The gunner's projectile: flies straight and level at its speed, fails the level when it reaches
// the player's body, and can be punched back by the arm: straight back when the fist's trigger
// meets it, mirrored and turned towards the nearest enemy ahead when the fist's body strikes it.

#include "engine/scene/type_registry.h"
#include "engine/core/math.h"
#include "engine/scene/ref.h"
#include "engine/tween/tween.h"
#include "game/props/prop_behaviour.h"

namespace engine {
class MeshRenderer;
class RigidBody;
}  // namespace engine

namespace Game::Props {

class Bullet : public PropBehaviour {
public:
    /// The group of the run-time object registry that gunners put their bullets in.
    static constexpr const char* kGroup = "Bullet";

    engine::Vector2 velocityReflectClamp{10, 40};  // lowest and highest speed after the one-time change
    float maxAngle = 45;                           // half-angle (degrees) of the cone searched for targets
    float reflectMultyplier = 1;                   // factor of the one-time speed change
    engine::TemplateRef bulletParticle;            // spawned where the bullet hits a prop
    engine::TemplateRef enemyParticle;             // spawned where the bullet hits an enemy
    engine::Color reflectColor{1, 1, 1, 1};        // the bullet's colour after a contact
    float minDistance = 1;                         // see IsHit

    /// Stores the level (the shooter calls this right after creating the bullet).
    void Init(Level* level) override;
    /// Sets the flight: unit horizontal `direction`, speed `velocity` (units per second); the
    /// second speed is recorded only.
    void Fly(const engine::Vector3& direction, float velocity, float velocityReflect);
    /// Punched by the arm's body, or `minDistance` ≤ 0.
    bool IsHit() const override { return distance >= minDistance || isPunched; }

    void Punch(engine::Collider&) override {}
    void HardPunch(engine::Collider&) override {}
    /// Marks the bullet punched, asks the reflection to aim at an enemy and moves the bullet to
    /// the layer "InactiveProp", which never meets the character or the arm.
    void Punch(const engine::Collision& collision) override;
    void HardPunch(const engine::Collision& collision) override { Punch(collision); }
    /// Spawns `bulletParticle`, sets off an explosive prop it hit, and vanishes.
    void PropPunch(const engine::Collision& collision) override;
    /// Knocks the enemy out, spawns `enemyParticle` and vanishes.
    void EnemyHit(const engine::Collision& collision) override;
    /// Vanishes.
    void PlayerHit(const engine::Collision& collision) override;
    /// Explosions do not move bullets.
    void Explode(engine::Vector3, engine::Vector3, float) override {}
    /// Takes the bullet out of the registry and destroys it (at the end of the frame).
    void SafeDestroy();

    engine::Vector3 VelocityDirection() const { return velocityDirection; }
    float CurrentVelocity() const { return currentVelocity; }
    bool IsPunched() const { return isPunched; }
    bool IsReflect() const { return isReflect; }

    void Awake() override;
    void FixedUpdate() override;
    void OnDisable() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    static void Describe(engine::TypeInfo<Bullet>& t);

private:
    void StartReflectColor();
    void ReflectBack(bool toEnemy);
    void Reflect(const engine::Collision& collision, bool toEnemy);
    void ReflectAcceleration(const engine::Collision& collision);
    void Retarget();
    void ClampedSpeedChange(float factor);
    /// Whether the fist's motion reaches one of the bullet's punch grades.
    bool StruckBy(const PunchArm& arm) const;

    engine::Vector3 velocityDirection{0, 0, 0};
    float currentVelocity = 0;
    float velocityShot = 0;
    float velocityReflect = 0;
    bool isPunched = false;
    bool isReflect = false;
    bool reflectToEnemy = false;
    float distance = 0;  // never advanced: IsHit of an unpunched bullet rests on minDistance ≤ 0
    engine::Ref<engine::RigidBody> rb;
    engine::Ref<engine::MeshRenderer> meshRenderer;
    engine::Tween reflectColorTween;
};

}  // namespace Game::Props

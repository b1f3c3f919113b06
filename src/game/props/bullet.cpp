#include "game/props/bullet.h"

#include <algorithm>
#include <limits>

#include "engine/scene/project_settings.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_tweens.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "game/arm/punch_arm.h"
#include "game/enemies/enemy_behaviour.h"
#include "game/level.h"
#include "game/player/player.h"
#include "game/props/explosion_hit_prop.h"
#include "services/dynamic_objects/i_dynamic_objects.h"

namespace Game::Props {

namespace {
constexpr float kReflectColorSeconds = 0.3f;

// A direction in the horizontal plane, of unit length (or zero when too short to have one).
engine::Vector3 Flat(engine::Vector3 v) {
    v.y = 0;
    return engine::Normalized(v);
}

}  // namespace

void Bullet::Describe(engine::TypeInfo<Bullet>& t) {
    t.Base<PropBehaviour>();
    t.Field("velocityReflectClamp", &Bullet::velocityReflectClamp);
    t.Field("maxAngle", &Bullet::maxAngle);
    t.Field("reflectMultyplier", &Bullet::reflectMultyplier);
    t.Field("bulletParticle", &Bullet::bulletParticle);
    t.Field("enemyParticle", &Bullet::enemyParticle);
    t.Field("reflectColor", &Bullet::reflectColor);
    t.Field("minDistance", &Bullet::minDistance);
}
ENGINE_REGISTER_COMPONENT(Bullet)

void Bullet::Awake() {
    rb = GetComponent<engine::RigidBody>();
    meshRenderer = GetComponentInChildren<engine::MeshRenderer>();
    velocityDirection = engine::Vector3(0.0f);
    isPunched = false;
    distance = 0;
}

void Bullet::Init(Level* value) { level = value; }

void Bullet::Fly(const engine::Vector3& direction, float velocity, float reflect) {
    velocityDirection = direction;
    velocityShot = velocity;
    velocityReflect = reflect;
    currentVelocity = velocity;
}

void Bullet::FixedUpdate() {
    // The whole velocity is replaced each step: gravity and collision responses never bend the
    // path, only the bullet's own handlers do.
    if (rb) rb->SetVelocity(velocityDirection * currentVelocity);
}

void Bullet::OnDisable() { reflectColorTween.Kill(); }

void Bullet::StartReflectColor() {
    // Each contact starts a new tween; the previous one is left to finish.
    if (meshRenderer) reflectColorTween = engine::TweenColor(*meshRenderer, reflectColor, kReflectColorSeconds);
}

void Bullet::OnTriggerEnter(engine::Collider& other) {
    const PunchArm* arm = FindPunchArm(other);
    if (!arm) {
        // Only the player's own body fails the level: colliders that move with a body of their
        // own inside the character (the zones ahead that count what comes near) do not.
        if (Player* player = other.Object().GetComponentInParent<Player>()) {
            engine::RigidBody* body = other.AttachedRigidbody();
            if (!body || &body->Object() == &player->Object()) player->BulletHit();
        }
        return;
    }
    // Only a fist that moves like a punch sends the bullet back: one merely carried along beside
    // the character lets it fly on to whatever it meets next.
    if (!StruckBy(*arm)) return;
    StartReflectColor();
    reflectToEnemy = false;
    Hit(other);
    Punch(other);
    // A bullet already flying away from the fist was struck back by the fist's body in this same
    // step: turning it round again would send it at the character.
    const engine::Vector3 fromFist = GetTransform().Position() - other.GetTransform().Position();
    if (glm::dot(velocityDirection, fromFist) <= 0) ReflectBack(reflectToEnemy);
    if (!isReflect) {
        isReflect = true;
        ClampedSpeedChange(engine::Magnitude(ArmVelocity(*arm)));
    }
}

bool Bullet::StruckBy(const PunchArm& arm) const {
    const float s = engine::Magnitude(ArmVelocity(arm));
    return Passes(s, impulseToPunch) || Passes(s, impulseToHardPunch);
}

void Bullet::OnCollisionEnter(const engine::Collision& collision) {
    // The fist's solid body strikes a bullet only as hard as the fist moves, the same as its
    // reach does: a fist held still or carried along is passed by, not bounced off.
    engine::SceneObject* struck = collision.BodyObject();
    const int armLayer = GetWorld().Project().NameToLayer("Arm");
    const bool byArm = struck && armLayer >= 0 && struck->Layer() == armLayer;
    if (byArm) {
        const PunchArm* arm = struck->GetComponentInChildren<PunchArm>();
        if (arm && !StruckBy(*arm)) return;
    }
    StartReflectColor();
    reflectToEnemy = false;
    Hit(collision);
    if (byArm) Punch(collision);
    Reflect(collision, reflectToEnemy);
    ReflectAcceleration(collision);
}

void Bullet::Punch(const engine::Collision&) {
    reflectToEnemy = true;
    isPunched = true;
    const int inactive = GetWorld().Project().NameToLayer("InactiveProp");
    if (inactive >= 0) Object().SetLayer(inactive);
}

void Bullet::PropPunch(const engine::Collision& collision) {
    SpawnParticle(bulletParticle, FirstContactPoint(collision, GetTransform().Position()));
    if (engine::SceneObject* body = collision.BodyObject()) {
        if (auto* barrel = body->GetComponent<ExplosionHitProp>()) barrel->SendExplode();
    }
    SafeDestroy();
}

void Bullet::EnemyHit(const engine::Collision& collision) {
    if (engine::SceneObject* body = collision.BodyObject()) {
        if (auto* enemy = body->GetComponent<Enemies::EnemyBehaviour>()) enemy->TriggerRagdollEnemy();
    }
    SpawnParticle(enemyParticle, FirstContactPoint(collision, GetTransform().Position()));
    SafeDestroy();
}

void Bullet::PlayerHit(const engine::Collision&) { SafeDestroy(); }

void Bullet::SafeDestroy() {
    if (Object().IsDestroying()) return;
    if (level && level->DynamicObjects()) level->DynamicObjects()->RemoveObject(&Object());
    GetWorld().Destroy(&Object());
}

void Bullet::ReflectBack(bool toEnemy) {
    if (rb) {
        rb->SetVelocity(engine::Vector3(0.0f));
        rb->SetAngularVelocity(engine::Vector3(0.0f));
    }
    // Half a turn about the vertical axis.
    velocityDirection = Flat(engine::Vector3(-velocityDirection.x, velocityDirection.y, -velocityDirection.z));
    if (toEnemy) Retarget();
}

void Bullet::Reflect(const engine::Collision& collision, bool toEnemy) {
    if (rb) {
        rb->SetVelocity(engine::Vector3(0.0f));
        rb->SetAngularVelocity(engine::Vector3(0.0f));
    }
    engine::Vector3 n(0.0f);
    if (collision.ContactCount() > 0) {
        n = collision.GetContact(0).normal;
    } else if (collision.collider) {
        // A contact found by a sweep has no points: take the normal from the nearest point of the
        // other collider, or turn straight back when the bullet is already inside it.
        const engine::Vector3 self = GetTransform().Position();
        n = engine::Normalized(self - collision.collider->ClosestPoint(self));
        if (engine::SqrMagnitude(n) == 0) n = -velocityDirection;
    }
    n = engine::Normalized(n);
    const engine::Vector3 d = velocityDirection;
    // The normal points from the other collider towards the bullet. A bullet already leaving the
    // surface (sent back by the fist's trigger in the same step, say) keeps its direction:
    // mirroring it would turn it back into what it just left.
    if (glm::dot(d, n) < 0) velocityDirection = Flat(d - 2.0f * glm::dot(d, n) * n);
    if (toEnemy) Retarget();
}

void Bullet::ReflectAcceleration(const engine::Collision& collision) {
    if (isReflect) return;
    isReflect = true;
    // Only the world z of the other body's velocity counts: the levels run along +z, so a body
    // moving back or sideways gives the lowest speed of the clamp.
    if (collision.rigidbody) ClampedSpeedChange(collision.rigidbody->Velocity().z);
}

void Bullet::ClampedSpeedChange(float factor) {
    // The lower bound wins when a template sets them the wrong way round.
    float v = currentVelocity * factor * reflectMultyplier;
    v = std::max(std::min(v, velocityReflectClamp.y), velocityReflectClamp.x);
    currentVelocity = v;
}

void Bullet::Retarget() {
    if (!level) return;
    const engine::Vector3 self = GetTransform().Position();
    Enemies::EnemyBehaviour* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (Enemies::EnemyBehaviour* enemy : level->GetEnemies()) {
        if (!enemy) continue;
        const engine::Vector3 to = enemy->GetTransform().Position() - self;
        if (enemy->currentState != Enemies::EnemyBehaviour::EnemyState::Animated) continue;
        if (engine::Angle(velocityDirection, to) > maxAngle) continue;
        if (enemy->IsBullet() || !enemy->IsEnemyAlive()) continue;
        // Of equally near enemies the later one in the list wins.
        const float d = engine::Magnitude(to);
        if (d <= bestDistance) {
            bestDistance = d;
            best = enemy;
        }
    }
    if (!best) return;
    velocityDirection = Flat(best->GetTransform().Position() - self);
    best->SetBullet(this);
}

}  // namespace Game::Props

/*
 * Aims ahead of the player and fires when range, two timers and a firing cone allow it. Each frame
 * Update runs the fall check, lets the distance set isShooting, turns the gunner and then tries a
 * shot. Turning and shooting both take their point from AimPoint, which feeds the muzzle and the
 * player's motion to GetPointIntersection. Init must run before play starts, since it creates the
 * timers and supplies level.
 */
#include "game/enemies/enemy_gun.h"

#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "game/level.h"
#include "game/player/player.h"
#include "game/props/bullet.h"
#include "services/dynamic_objects/i_dynamic_objects.h"
#include "services/i_game_factory.h"
#include "services/timer/i_timer_service.h"
#include "services/timer/timer.h"
#include "services/utils/set_utils.h"

namespace Game::Enemies {

void EnemyGun::Describe(engine::TypeInfo<EnemyGun>& t) {
    t.Base<EnemyBehaviour>();
    t.RequiredField("muzzle", &EnemyGun::muzzle);
    t.RequiredField("bulletPrefab", &EnemyGun::bulletPrefab);
    t.Field("bulletVelocity", &EnemyGun::bulletVelocity);
    t.Field("bulletVelocityReflect", &EnemyGun::bulletVelocityReflect);
    t.Field("fireDelay", &EnemyGun::fireDelay);
    t.Field("aimDelay", &EnemyGun::aimDelay);
    t.Field("maxAngle", &EnemyGun::maxAngle);
    t.Field("distanceToPlayer", &EnemyGun::distanceToPlayer);
    t.Field("rotateLerp", &EnemyGun::rotateLerp);
    t.Field("target", &EnemyGun::target);
    t.Field("speed", &EnemyGun::speed);
}
ENGINE_REGISTER_COMPONENT(EnemyGun)

namespace {

engine::Vector3 Flat(const engine::Vector3& v) { return SetUtils::Vector3SetY(v, 0); }

// Unsigned angle in radians; 0 when either vector is (nearly) zero.
double AngleRadians(const engine::Vector3& a, const engine::Vector3& b) {
    const double la = engine::Magnitude(a), lb = engine::Magnitude(b);
    const double product = la * lb;
    // Also keeps the division below from yielding NaN; a player without a direction then counts as
    // angle 0 in the cone test.
    if (product < 1e-15) return 0;
    double c = double(glm::dot(a, b)) / product;
    // Rounding can push the cosine just past 1, where acos gives NaN.
    if (c > 1) c = 1;
    if (c < -1) c = -1;
    return std::acos(c);
}

// The strict triangle inequality: the three lengths close a real triangle.
bool IsTriangle(double a, double b, double c) { return a < b + c && b < a + c && c < a + b; }

}  // namespace

void EnemyGun::Awake() {
    EnemyBehaviour::Awake();
    isPlay = false;
    isShooting = false;
}

void EnemyGun::Init(Level* owner) {
    EnemyBehaviour::Init(owner);
    timerFire = owner->TimerService()->Create(fireDelay, false, true);
    timerAiming = owner->TimerService()->Create(aimDelay, false, true);
    target = &owner->GameFactory()->Player()->GetTransform();
}

void EnemyGun::StopGame() {
    isPlay = false;
    isShooting = false;
}

void EnemyGun::StartShot() {
    // CalculateDistance calls this every frame in range; restarting the timer each time would keep
    // the aiming delay from ending.
    if (!isShooting) timerAiming->StartTimer();
    isShooting = true;
}

void EnemyGun::StopShot() { isShooting = false; }

void EnemyGun::Update() {
    CheckY();
    if (!isPlay) return;
    CalculateDistance();
    if (!isShooting) return;
    RotateToPreemptive();
    // Both delays must be over. With fireDelay 2 and aimDelay 1, a player who leaves after a shot
    // at 0 s and returns at 0.5 s is shot at from 2 s, not 1.5 s.
    if (!timerFire->IsWork() && !timerAiming->IsWork()) {
        Shot();
        // Runs even when Shot declined to fire, so a player outside the cone is tried again only
        // after fireDelay.
        timerFire->StartTimer();
    }
}

void EnemyGun::CalculateDistance() {
    if (currentState == EnemyState::RagDoll) return;
    const Player* player = level->GameFactory()->Player();
    if (glm::distance(GetTransform().Position(), player->GetTransform().Position()) <= distanceToPlayer) {
        StartShot();
    } else {
        StopShot();
    }
}

engine::Vector3 EnemyGun::GetPointIntersection(engine::Vector3 obj, float objVelocity, engine::Vector3 target,
                                               float targetVelocity, engine::Vector3 targetDirection) {
    // The triangle shooter - target - meeting point: the target covers v_t·t, the projectile
    // v_o·t, and the angle at the target is the one between its direction and the shooter.
    const engine::Vector3 d = Flat(obj - target);
    const double l = engine::Magnitude(d);
    const double theta = AngleRadians(targetDirection, d);
    const double vo = objVelocity, vt = targetVelocity;
    // By the law of cosines a·t² + b·t − l² = 0. With l = 8, v_o = 5, v_t = 3 and a right angle, a
    // = 16, b = 0 and r = 64, so t = 2: the target covers 6, the projectile 10.
    const double a = vo * vo - vt * vt;
    const double b = 2 * l * std::cos(theta) * vt;
    const double r = std::sqrt(4 * a * l * l + b * b);
    const double t1 = (r - b) / (2 * a);
    const double t2 = (-b - r) / (2 * a);
    const double lo = std::fmin(t1, t2), hi = std::fmax(t1, t2);
    // The earliest meeting that is not in the past; if both roots are negative, the triangle test
    // rejects t. A target running straight at or away from the shooter gives a flat triangle, but
    // its own position already lies on the line of fire.
    const double t = lo >= 0 ? lo : hi;
    // NaN and infinite times (equal speeds, no real root) fail the comparisons below.
    if (!std::isfinite(t) || !IsTriangle(l, vt * t, vo * t)) return target;
    return target + targetDirection * float(vt * t);
}

engine::Vector3 EnemyGun::AimPoint() const {
    const Player* player = level->GameFactory()->Player();
    return GetPointIntersection(muzzle->Position(), bulletVelocity, player->GetTransform().Position(),
                                player->Velocity(), player->Direction());
}

void EnemyGun::RotateToPreemptive() {
    const engine::Vector3 p = AimPoint();
    const engine::Vector3 look = engine::Normalized(Flat(p - GetTransform().Position()));
    const engine::Quaternion wanted = engine::LookRotation(look, engine::Vec3::up);
    engine::Transform& t = GetTransform();
    t.SetRotation(engine::RotateTowards(t.Rotation(), wanted, rotateLerp * GetWorld().GetTime().deltaTime));
}

void EnemyGun::Shot() {
    const engine::Vector3 p = AimPoint();
    const engine::Vector3 from = muzzle->Position();
    const Player* player = level->GameFactory()->Player();
    // The angle is between the player's travel and the way from the aim point back to the muzzle:
    // 0 means running at the gunner, 180 away from it. With maxAngle 60, 45 fires and 90 does not.
    if (AngleRadians(Flat(from - p), player->Direction()) * engine::kRad2Deg > maxAngle) return;
    engine::SceneObject& shot = GetWorld().Instantiate(*bulletPrefab, from, engine::QuatIdentity());
    level->DynamicObjects()->AddObject(Props::Bullet::kGroup, &shot);
    Props::Bullet* b = shot.GetComponent<Props::Bullet>();
    if (!b) {
        // Content fault: the copy stays registered (and is cleared with the level) but cannot fly.
        engine::Log::Error("{}: bulletPrefab '{}' has no Bullet component; the shot does not fly",
                           engine::ObjectPath(Object()), bulletPrefab.name);
        return;
    }
    b->Init(level);
    // Flattened, so the bullet starts level whatever the height difference, and aimed at the point
    // itself, so an unfinished turn does not divert it.
    b->Fly(engine::Normalized(Flat(p - from)), bulletVelocity, bulletVelocityReflect);
}

void EnemyGun::OnTriggerEnter(engine::Collider& other) { Hit(other); }

void EnemyGun::OnCollisionEnter(const engine::Collision& collision) { Hit(collision); }

}  // namespace Game::Enemies

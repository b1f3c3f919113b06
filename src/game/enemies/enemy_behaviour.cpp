/*
 * Turns contacts, falls and explosions into shoves or a one-way change from animated body to
 * ragdoll. Contact callbacks in the derived kinds reach the two Hit methods, which grade the blow;
 * the fall check, props and explosions come in through their own entry points. Each knock-out path
 * goes through SetState(RagDoll), which clears isAlive, swaps the colliders and, through the
 * virtual StopGame, halts the derived kind too. Init must come before any punch feedback, because
 * that goes through level, and StartGame before the fall check, because that needs the recorded
 * height.
 */
#include "game/enemies/enemy_behaviour.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/render_tweens.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "game/arm/punch_arm.h"
#include "game/camera/camera_follow.h"
#include "game/camera/camera_shaker.h"
#include "game/enemies/bone.h"
#include "game/level.h"
#include "game/props/bullet.h"
#include "services/audio/audio_service.h"
#include "services/dynamic_objects/i_dynamic_objects.h"
#include "services/i_game_factory.h"

namespace Game::Enemies {

ENGINE_REGISTER_ENUM(EnemyBehaviour::EnemyState, {"Animated", int(EnemyBehaviour::EnemyState::Animated)},
                     {"RagDoll", int(EnemyBehaviour::EnemyState::RagDoll)})

void EnemyBehaviour::Describe(engine::TypeInfo<EnemyBehaviour>& t) {
    t.Field("MinimumPush", &EnemyBehaviour::MinimumPush);
    t.Field("MaximumPush", &EnemyBehaviour::MaximumPush);
    t.Field("MultiplyPush", &EnemyBehaviour::MultiplyPush);
    t.Field("impulseToPunch", &EnemyBehaviour::impulseToPunch);
    t.Field("impulseToHardPunch", &EnemyBehaviour::impulseToHardPunch);
    t.Field("propForceToHit", &EnemyBehaviour::propForceToHit);
    t.Field("selfExplosionMultiplier", &EnemyBehaviour::selfExplosionMultiplier);
    t.Field("targetImpulseFromEnemy", &EnemyBehaviour::targetImpulseFromEnemy);
    t.Field("targetImpulseFromBullet", &EnemyBehaviour::targetImpulseFromBullet);
    t.Field("YThreshold", &EnemyBehaviour::YThreshold);
    // Init overwrites whatever value is set here, since it enters Animated.
    t.Field("currentState", &EnemyBehaviour::currentState);
    t.Field("bones", &EnemyBehaviour::bones);
    t.RequiredField("collider", &EnemyBehaviour::collider);
    t.RequiredField("rigidbody", &EnemyBehaviour::rigidbody);
    t.RequiredField("skinnedMeshRenderer", &EnemyBehaviour::skinnedMeshRenderer);
    t.RequiredField("animator", &EnemyBehaviour::animator);
    t.RequiredField("punch", &EnemyBehaviour::punch);
    t.RequiredField("heavyPunch", &EnemyBehaviour::heavyPunch);
}
ENGINE_REGISTER_COMPONENT(EnemyBehaviour)

namespace {

// A graded test: equal passes, a negative threshold switches the grade off.
bool Reaches(float value, float threshold) { return threshold >= 0 && value >= threshold; }

// Directions this short carry no meaning and push nothing.
engine::Vector3 CleanDirection(const engine::Vector3& d) {
    // A short vector becomes exactly zero, so a knock-out still frees the bones but adds no
    // impulse.
    return engine::Magnitude(d) <= engine::kEpsilon ? engine::Vector3(0.0f) : d;
}

constexpr float kBonePush = 2;              // impulse per bone along the push direction
constexpr float kRandomPushMagnitude = 30;  // passed along by a knock-out from a body or bullet
constexpr float kFadeSeconds = 0.5f;

// Reads the punching arm's motion from `other`'s object. The arm records its displacement over
// the last frame (world units per frame) and its unit direction of travel.
bool ArmMotion(engine::Collider& other, engine::Vector3& velocity, engine::Vector3& dir) {
    const PunchArm* arm = other.Object().GetComponent<PunchArm>();
    if (!arm) return false;
    velocity = arm->Velocity();
    dir = arm->Dir;
    return true;
}

}  // namespace

// These three have no initialiser in the class, so they start here. The punch thresholds start at
// 0, which Reaches accepts for any speed, so left unset they let every arm contact through.
EnemyBehaviour::EnemyBehaviour() : MinimumPush(200), MaximumPush(300), MultiplyPush(500) {}

void EnemyBehaviour::Init(Level* owner) {
    level = owner;
    SetState(EnemyState::Animated);
}

void EnemyBehaviour::StartGame() {
    isPlay = true;
    defaultY = GetTransform().Position().y;
}

void EnemyBehaviour::StopGame() { isPlay = false; }

float EnemyBehaviour::PunchImpulse(const engine::Vector3& velocity) const {
    // With the constructor's values and a mass of 1, a displacement of 0.5 gives 500 × 0.5 × 1 =
    // 250 and is kept; 0.1 gives 50 and is raised to 200; 1 gives 500 and is cut to 300.
    const float a = MultiplyPush * engine::Magnitude(velocity) * rigidbody->Mass();
    if (a < MinimumPush) return MinimumPush;
    if (a > MaximumPush) return MaximumPush;
    return a;
}

void EnemyBehaviour::Hit(engine::Collider& other) {
    engine::Vector3 velocity, dir;
    if (!ArmMotion(other, velocity, dir)) return;
    const float s = engine::Magnitude(velocity);
    // A trigger contact brings only the collider, so the arm's nearest point to the enemy's
    // position serves as the point of impact.
    const engine::Vector3 hit = other.ClosestPoint(GetTransform().Position());
    // The hard grade is tested first because a blow that reaches it would usually reach the light
    // one as well. With thresholds of 0.5 hard and 0.2 light, a speed of 0.6 knocks out, 0.3 only
    // shoves and 0.1 does nothing; with hard at -1, 0.6 only shoves.
    if (Reaches(s, impulseToHardPunch)) {
        HardPunch(hit);
        const float a = PunchImpulse(velocity);
        TriggerRagdoll(a, dir);
        rigidbody->AddForce(a * dir, engine::ForceMode::Impulse);
    } else if (Reaches(s, impulseToPunch)) {
        Punch(hit);
        const float a = PunchImpulse(velocity);
        rigidbody->AddForce(a * dir, engine::ForceMode::Impulse);
    }
}

void EnemyBehaviour::Hit(const engine::Collision& collision) {
    const engine::SceneObject& other = collision.collider->Object();
    // A knock-out puts this tag on the bones, so one falling enemy can topple the next; a touch
    // below the limit is ignored.
    if (other.CompareTag("EnemyInactive") && engine::Magnitude(collision.impulse) >= targetImpulseFromEnemy) {
        TriggerRagdollEnemy();
    }
    if (other.CompareTag("Bullet")) TriggerRagdollEnemy();
}

void EnemyBehaviour::CheckY() {
    if (!isPlay) return;
    // Strictly more than the threshold: from a start height of 5 with YThreshold 2, the enemy
    // stands at 3 and collapses at 2.9. The collapse clears isPlay, so the next call returns
    // early.
    if (defaultY - GetTransform().Position().y > YThreshold) TriggerRagdollGravity();
}

void EnemyBehaviour::TriggerRagdollGravity() {
    SetState(EnemyState::RagDoll);
    ChangeColor();
}

void EnemyBehaviour::Punch(engine::Vector3 hit) {
    level->DynamicObjects()->AddObject(&GetWorld().Instantiate(*punch, hit, engine::QuatIdentity()));
    level->AudioService()->PlayHitEnemy();
}

void EnemyBehaviour::HardPunch(engine::Vector3 hit) {
    level->DynamicObjects()->AddObject(&GetWorld().Instantiate(*heavyPunch, hit, engine::QuatIdentity()));
    level->AudioService()->PlayHeavyHitEnemy();
    if (CameraFollow* follow = level->GameFactory()->CameraFollow()) {
        if (CameraShaker* shaker = follow->shaker.Get()) shaker->ShakeHardPunch();
    }
    // A knock-out is felt: the world stands nearly still for a moment.
    level->HitStop();
}

void EnemyBehaviour::PropPunch(engine::Vector3) {}

void EnemyBehaviour::TriggerRagdollProp(engine::Vector3 force, engine::Vector3 hit) {
    const float f = engine::Magnitude(force);
    // Unlike Reaches, this plain comparison gives a negative threshold no special meaning: every
    // prop hit then passes.
    if (f < propForceToHit) return;
    PropPunch(hit);
    TriggerRagdoll(f, engine::Normalized(hit - GetTransform().Position()));
}

void EnemyBehaviour::TriggerRagdollPlayer(engine::Vector3 force, engine::Vector3 hit) {
    const float f = engine::Magnitude(force);
    engine::Log::Info("Enemy Player: {}{}:{}", f, impulseToHardPunch, impulseToPunch);
    if (Reaches(f, impulseToHardPunch)) {
        HardPunch(hit);
    } else if (Reaches(f, impulseToPunch)) {
        Punch(hit);
    } else {
        return;
    }
    TriggerRagdoll(f, engine::Normalized(hit - GetTransform().Position()));
}

void EnemyBehaviour::TriggerRagdollEnemy() {
    // The point's x and y become world x and y with z at 0, so the push can also lift or press
    // down. A point (0.6, 0.8) gives each bone the impulse (1.2, 1.6, 0).
    const engine::Vector2 u = GetWorld().GetRandom().InsideUnitCircle();
    TriggerRagdoll(kRandomPushMagnitude, engine::Vector3(u.x, u.y, 0));
}

void EnemyBehaviour::TriggerRagdoll(float, engine::Vector3 direction) {
    const engine::Vector3 d = CleanDirection(direction);
    // The bones must be dynamic before the push, since a kinematic body ignores forces. SetState
    // below frees them again, which changes nothing.
    EnableRagdoll();
    for (const auto& bone : bones) {
        if (engine::RigidBody* rb = bone->Rb()) rb->AddForce(kBonePush * d, engine::ForceMode::Impulse);
        bone->Object().SetTag("EnemyInactive");
    }
    SetState(EnemyState::RagDoll);
    ChangeColor();
}

void EnemyBehaviour::TriggerRagdollExplode(engine::Vector3 force, engine::Vector3 epicenter, float radius) {
    const float strength = engine::Magnitude(force) * selfExplosionMultiplier;
    EnableRagdoll();
    for (const auto& bone : bones) {
        if (engine::RigidBody* rb = bone->Rb()) {
            rb->AddExplosionForce(strength, epicenter, radius, 0, engine::ForceMode::Force);
        }
        bone->Object().SetTag("EnemyInactive");
    }
    SetState(EnemyState::RagDoll);
    ChangeColor();
}

void EnemyBehaviour::Explode(engine::Vector3 force, engine::Vector3 epicenter, float radius) {
    // The multiplier is applied here and again in TriggerRagdollExplode: a force of 10 with
    // multiplier 3 is passed on as 30 and reaches the bones as 90.
    TriggerRagdollExplode(force * selfExplosionMultiplier, epicenter, radius);
}

void EnemyBehaviour::SetBullet(Props::Bullet* b) { bullet = b; }

bool EnemyBehaviour::IsBullet() const { return bullet.Get() != nullptr; }

void EnemyBehaviour::SetState(EnemyState state) {
    if (state == EnemyState::RagDoll) RagDollEnemy();
    if (state == EnemyState::Animated) AnimatedEnemy();
    // Changes last, so code called during the switch, such as StopGame, still sees the old state.
    currentState = state;
}

// Sets up the living body but does not undo a knock-out: isAlive, the root's kinematic flag and
// the bones' tags are left as they are.
void EnemyBehaviour::AnimatedEnemy() {
    EnableAnimator();
    EnableCollider();
    DisableRagdoll();
}

void EnemyBehaviour::RagDollEnemy() {
    isAlive = false;
    DisableAnimator();
    DisableCollider();
    EnableRagdoll();
    // With its collider off the root body has nothing to stand on; left dynamic it would fall
    // for ever, awake, carrying the bones' parent transform with it. Held still, it costs
    // nothing and the bones lie where physics puts them.
    rigidbody->SetKinematic(true);
    // A virtual call, so the runner also stops running and the gunner stops shooting.
    StopGame();
}

void EnemyBehaviour::ChangeColor() { engine::TweenColor(*skinnedMeshRenderer, engine::Color(1, 1, 1, 1), kFadeSeconds); }

void EnemyBehaviour::EnableRagdoll() {
    for (const auto& bone : bones) {
        if (engine::RigidBody* rb = bone->Rb()) rb->SetKinematic(false);
        if (engine::Collider* c = bone->Col()) c->SetEnabled(true);
    }
}

void EnemyBehaviour::DisableRagdoll() {
    for (const auto& bone : bones) {
        if (engine::RigidBody* rb = bone->Rb()) rb->SetKinematic(true);
        if (engine::Collider* c = bone->Col()) c->SetEnabled(false);
    }
}

void EnemyBehaviour::EnableCollider() { collider->SetEnabled(true); }

// Inside a contact handler too: physics keeps the collider until the step's contacts have all
// been heard, so the bullet or prop that knocked the enemy out hears that it hit it.
void EnemyBehaviour::DisableCollider() { collider->SetEnabled(false); }

void EnemyBehaviour::EnableAnimator() { animator->SetEnabled(true); }
void EnemyBehaviour::DisableAnimator() { animator->SetEnabled(false); }

void EnemyBehaviour::Awake() {
    // An enemy with no level above it keeps registeredIn empty, and OnDestroy then skips the
    // removal.
    if (Level* owner = GetComponentInParent<Level>(true)) {
        owner->AddEnemy(*this);
        registeredIn = owner;
    }
}

void EnemyBehaviour::OnDestroy() {
    if (Level* owner = registeredIn.Get()) owner->RemoveEnemy(*this);
    // A level unloaded during a knock-out's hit-stop must never leave the game slowed.
    GetWorld().GetTime().timeScale = 1;
}

}  // namespace Game::Enemies

#pragma once
// The physics world of a World: steps the simulation once per fixed step, raises contact
// callbacks from the step's contacts, and answers queries. Obtain it with
// `world.Get<engine::PhysicsWorld>()`. Gravity, the fixed step, the layer collision matrix and
// whether queries hit triggers come from content/project.json.
//
// Each step: kinematic bodies take their objects' poses (or their MovePosition targets), static
// and trigger colliders follow their transforms, game code's teleports of dynamic bodies are
// applied, the simulation steps once, dynamic bodies write their poses back, then the step's
// contacts are delivered.
//
// Delivery: the step's contacts are a snapshot taken after the step, before any handler runs.
// Every contact begun, kept or ended in the step is heard by both sides (and by their bodies'
// objects), whichever side was created first and whatever the handlers do: a handler may
// destroy, disable, re-layer, switch kinematic or teleport anything, and nothing it does drops
// another event of the snapshot. Ends come first (those held from the last delivery, then the
// step's), then beginnings and stays, in the order the step found them, each contact to the
// side with the lower instance id first; the order is the same in every run, and what each side
// hears does not depend on it. A collider or body switched off inside a handler (disabled, or
// its object deactivated) stays in physics until the delivery is over, then leaves, and the
// Exits of its contacts come with the next delivery (at once instead when it is destroyed or
// switched off again before that). An object destroyed inside a handler stays until the end of
// the frame, like every destroyed object, and its Exits are raised as it leaves.
//
// Contact rules: a trigger contact needs a trigger on one side and a body (kinematic counts) on
// at least one side; a collision needs two solid colliders and at least one dynamic body. Both
// sides' colliders' objects and their bodies' objects get the callbacks. Colliders of one body,
// and of bodies of one ragdoll, never touch each other. A body's solid colliders collide on the
// layer of the body's object.
//
// Timing: in every step a pair touches, each side hears exactly one of Enter (the first step) or
// Stay; Exit comes in the first step it no longer touches, or at once when a collider leaves
// physics outside a delivery (disabled, deactivated, destroyed). Two bodies asleep against each other (or a
// sleeping body on a static collider) hear nothing until one wakes; triggers see sleeping bodies
// every step. A component added during a contact hears it from the next step on: as Stays when
// the other side was already listening, else as an Enter (pairs nobody hears are not tracked).
// Exits of contacts that a layer change or a kind switch ended come at the next step. While the
// world is being torn down no callbacks are raised.
//
// Queries see colliders where the last step left them, and colliders added or changed since.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>

#include "engine/core/layer_mask.h"
#include "engine/core/math.h"
#include "engine/physics/collision.h"
#include "engine/scene/world.h"

namespace engine {

namespace detail {
class PhysicsImpl;
}

class PhysicsWorld : public System {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;

    /// Steps the simulation once by `fixedDt` seconds and raises the step's contact callbacks.
    void OnFixedStep(float fixedDt) override;
    /// No contact callbacks once the world is being torn down.
    void OnWorldEnding() override;

    /// Gravity in units per second squared.
    Vector3 Gravity() const;
    void SetGravity(const Vector3& gravity);
    /// Whether queries report triggers when asked with QueryTriggerInteraction::UseGlobal.
    bool QueriesHitTriggers() const;
    void SetQueriesHitTriggers(bool hit);
    /// Every layer but "IgnoreRaycast" (when the project names one).
    LayerMask DefaultRaycastLayers() const;

    /// Casts a ray from `origin` along `direction` (any length but zero) up to `maxDistance`
    /// and reports the nearest collider on a layer of `mask`. Colliders containing `origin` are
    /// not reported. False (and `hit` untouched) when nothing is hit.
    bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                 LayerMask mask, QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// The same on the default ray cast layers.
    bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                 float maxDistance = std::numeric_limits<float>::infinity());
    /// Writes the colliders on layers of `mask` that overlap the sphere into `results`, nearest
    /// first, each once, and returns how many it wrote (never more than `results.size()`).
    /// The pointers are valid until the end of the frame. Allocates nothing once warmed up.
    int OverlapSphereNonAlloc(const Vector3& centre, float radius, std::span<Collider*> results,
                              LayerMask mask = LayerMask::All(),
                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    /// Number of steps taken so far.
    int64_t StepCount() const;
    /// Seconds the steps so far spent in this layer outside Bullet's own step (keeping bodies and
    /// transforms in step, gathering and raising contacts), including the contact callbacks.
    double LayerSeconds() const;
    /// Hash of every body's pose and velocities (bit-exact), in creation order of the bodies:
    /// equal hashes after the same steps mean the same simulation. See HashBodyState.
    uint64_t StateHash() const;
    /// Bodies whose pose or velocities in Bullet are not finite right now; zero unless a broken
    /// value got past the checks (long runs and tests watch it).
    int NonFiniteBodies() const;
    /// Folds one body's 18 floats (origin xyz, rotation matrix rows, linear and angular velocity
    /// in Bullet units) into `hash` (FNV-1a over their bytes). Starts from kHashSeed.
    static uint64_t HashBodyState(uint64_t hash, const float* values, size_t count);
    static constexpr uint64_t kHashSeed = 1469598103934665603ull;

    /// Counts for diagnostics and tests: bodies, colliders in physics, touching pairs that someone hears.
    int BodyCount() const;
    int ColliderCount() const;
    int ContactPairCount() const;

    /// Friction of every contact; restitution is zero.
    static constexpr float kFriction = 0.6f;
    /// A dynamic body falls asleep after two seconds below both of these speeds.
    static constexpr float kSleepLinearSpeed = 0.4f;      // units per second
    static constexpr float kSleepAngularDegrees = 40.0f;  // degrees per second
    /// A ragdoll is put to sleep as one once every bone has stayed within these bounds of where it
    /// lay for this long. Jointed bones can keep trembling above the sleep speeds without going
    /// anywhere; this is what brings such a ragdoll to rest.
    static constexpr float kRagdollRestDistance = 0.03f;  // units, of each bone's centre of mass
    static constexpr float kRagdollRestDegrees = 8.0f;    // of each bone's rotation
    static constexpr float kRagdollRestSeconds = 1.0f;
    /// Rolling friction of ragdoll bones (units: the lever arm of the resisting torque).
    static constexpr float kRagdollRollingFriction = 0.05f;

    /// The internals, for the physics components.
    detail::PhysicsImpl& Impl() { return *impl_; }

private:
    std::unique_ptr<detail::PhysicsImpl> impl_;
};

}  // namespace engine

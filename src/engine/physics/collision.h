#pragma once
// What contact callbacks and queries report: contact points, collisions, ray hits, force modes.

#include "engine/core/math.h"

namespace engine {

class Collider;
class RigidBody;
class SceneObject;

/// How a force call acts on a body. `Force` and `Acceleration` act over the next physics step
/// (an impulse of F × step length; `Acceleration` ignores the mass); `Impulse` and
/// `VelocityChange` act at once (`VelocityChange` ignores the mass).
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

/// Whether a query reports trigger colliders: as the project's `queriesHitTriggers` says,
/// never, or always.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

/// One point where two colliders touch, seen from `thisCollider`.
struct ContactPoint {
    Vector3 point{0.0f};      // world position
    Vector3 normal{0.0f};     // unit normal pointing from the other collider towards this one
    float separation = 0;     // world units between the surfaces; negative while they overlap
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

namespace detail {
struct ContactAccum;
}

/// What a collision callback learns about the other side of a contact. Valid only during the
/// callback: copy what you keep. Every physics step a pair touches raises exactly one of
/// Enter or Stay on each side (pairs whose bodies are both asleep raise nothing until one wakes).
struct Collision {
    Collider* collider = nullptr;    // the other collider
    RigidBody* rigidbody = nullptr;  // the other collider's body; null when it is static
    SceneObject* object = nullptr;   // the other collider's object
    /// Total impulse the solver applied to this side during the step (mass × units per second).
    /// Zero when neither side is dynamic.
    Vector3 impulse{0.0f};
    /// This side's velocity minus the other side's, as they were before the step (units per second).
    Vector3 relativeVelocity{0.0f};

    /// Number of contact points (at most 4 per pair and step; 0 for a pair found by a sweep).
    int ContactCount() const;
    /// Contact point `index` (0 to ContactCount() - 1); a zero point for other indices.
    ContactPoint GetContact(int index) const;
    /// The object of the other body, or the other collider's object when it has no body.
    SceneObject* BodyObject() const;

    // Filled by the physics world: the step's record of this pair and which side we are.
    const detail::ContactAccum* accum_ = nullptr;
    bool flip_ = false;
};

/// A ray cast's result.
struct RaycastHit {
    Vector3 point{0.0f};            // world position of the hit
    Vector3 normal{0.0f};           // unit surface normal at the hit
    float distance = 0;             // from the ray's origin, world units
    Collider* collider = nullptr;   // the collider hit
    RigidBody* rigidbody = nullptr; // its body, or null when it is static
};

}  // namespace engine

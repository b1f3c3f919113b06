#pragma once
// For benchmarks and tests that step a bare Bullet copy of a world's bodies beside ours: the
// Bullet world behind a PhysicsWorld, and the pair rules our layer adds to the layer matrix.
// Game code never uses it.

class btDiscreteDynamicsWorld;
class btCollisionObject;

namespace engine {

class PhysicsWorld;

namespace physics_test_hook {

/// The Bullet world our layer steps.
btDiscreteDynamicsWorld& BulletWorld(PhysicsWorld& physics);
/// Whether our layer lets two of its Bullet objects (or copies carrying their user indices)
/// touch, beyond the collision groups and masks: same body, same ragdoll, a trigger needs a
/// body, a collision needs a dynamic body. True when either is not one of ours.
bool PairAllowed(PhysicsWorld& physics, const btCollisionObject& a, const btCollisionObject& b);

}  // namespace physics_test_hook
}  // namespace engine

#pragma once
// Bare Bullet worlds in the benchmarks settle ragdolls the way our physics layer does, so that
// both sides do the same work and their state hashes can be compared.

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/physics_world.h"

namespace bench {

/// The ragdolls of a bare world: after each step, one whose bones all lay still for a while
/// sleeps as one, with our layer's distance, angle and time limits.
class BareRagdollRest {
public:
    /// Adds `body` to ragdoll number `ragdoll` (0-based; groups are created as needed).
    void Add(size_t ragdoll, btRigidBody* body) {
        if (ragdoll >= ragdolls_.size()) ragdolls_.resize(ragdoll + 1);
        ragdolls_[ragdoll].push_back(Bone{body, {}, {}, -1});
    }
    /// Forgets groups that received no bones.
    void DropEmpty() {
        std::erase_if(ragdolls_, [](const std::vector<Bone>& r) { return r.empty(); });
    }
    /// Call once after each step of `dt` seconds.
    void Settle(float dt) {
        using engine::PhysicsWorld;
        const float maxDistance2 = PhysicsWorld::kRagdollRestDistance * PhysicsWorld::kRagdollRestDistance;
        const float minDot = std::cos(0.5f * PhysicsWorld::kRagdollRestDegrees * engine::kDeg2Rad);
        for (auto& bones : ragdolls_) {
            bool moving = false, held = false;
            for (Bone& b : bones) {
                if (b.body->isKinematicObject()) held = true;
                else if (b.body->isActive()) moving = true;
            }
            if (held || !moving) {
                for (Bone& b : bones) b.restSeconds = -1;
                continue;
            }
            float still = PhysicsWorld::kRagdollRestSeconds;
            for (Bone& b : bones) {
                const btTransform& w = b.body->getCenterOfMassTransform();
                const btQuaternion q = w.getRotation();
                if (b.restSeconds < 0 || (w.getOrigin() - b.restOrigin).length2() > maxDistance2 ||
                    std::fabs(q.dot(b.restRotation)) < minDot) {
                    b.restOrigin = w.getOrigin();
                    b.restRotation = q;
                    b.restSeconds = 0;
                } else {
                    b.restSeconds += dt;
                }
                still = std::min(still, b.restSeconds);
            }
            if (still < PhysicsWorld::kRagdollRestSeconds) continue;
            for (Bone& b : bones) {
                b.body->setLinearVelocity(btVector3(0, 0, 0));
                b.body->setAngularVelocity(btVector3(0, 0, 0));
                b.body->clearForces();
                b.body->forceActivationState(ISLAND_SLEEPING);
                b.restSeconds = -1;
            }
        }
    }

private:
    struct Bone {
        btRigidBody* body;
        btVector3 restOrigin;
        btQuaternion restRotation;
        float restSeconds = -1;
    };
    std::vector<std::vector<Bone>> ragdolls_;
};

}  // namespace bench

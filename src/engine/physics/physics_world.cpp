// The physics world on Bullet: one btDiscreteDynamicsWorld per World, stepped exactly once per
// fixed step, so that kinematic velocities and contact impulses belong to that step.

#include "engine/physics/physics_world.h"
#include "engine/physics/physics_test_hook.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/scene/project_settings.h"
#include "engine/core/log.h"
#include "engine/physics/character_joint.h"
#include "engine/physics/collider.h"
#include "engine/physics/internal/bullet_support.h"
#include "engine/physics/internal/physics_detail.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/scene_object.h"

namespace engine {
namespace detail {

ColliderState::~ColliderState() = default;
BodyState::~BodyState() = default;

void BodyState::SettleVelocity() const {
    if (motion && rb) motion->SettleVelocity(*rb);
}
JointState::~JointState() = default;

// Maps a shape index reported by Bullet to a collider. Non-body objects ignore the index; a body
// with one solid gives that one whatever the index, and an index out of range falls back to the
// first. With three solids, 2 gives the third, while -1 and 3 give the first. Null only for a body
// without solids or an object with no collider set.
ColliderState* PhysObject::ColliderAt(int index) const {
    if (kind != kBody) return collider;
    const auto& solids = owner->solids;
    if (solids.empty()) return nullptr;
    if (solids.size() == 1 || index < 0 || index >= int(solids.size())) return solids[0];
    return solids[size_t(index)];
}

// The parts are built in dependency order: the dispatcher takes the configuration, the broadphase
// takes the pair cache, and the dynamics world takes all of these by raw pointer. Bullet does not
// own them, so they have to outlive the dynamics world.
PhysicsImpl::PhysicsImpl(World& w) : world(w) {
    const ProjectSettings& project = w.Project();
    queriesHitTriggers = project.queriesHitTriggers;
    gravity = project.gravity;
    if (!IsFinite(gravity)) {
        Log::Error("Physics: the project's gravity is not a finite vector; using (0, -9.81, 0)");
        gravity = Vector3(0, -9.81f, 0);
    }
    bodyPool_ = std::make_unique<BodyPool>();
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<Dispatcher>(config_.get());
    pairCache_ = std::make_unique<PairCache>();
    broadphase_ = std::make_unique<btDbvtBroadphase>(pairCache_.get());
    WarmBulletBlocksOnce();
    solver_ = std::make_unique<Solver>();
    filter_ = std::make_unique<PairFilter>(*this);
    dynamics_ = std::make_unique<DynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    btWorld_ = dynamics_.get();
    broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
    dynamics_->setGravity(Bt(gravity));
    // Sleeping objects keep their bounds; we update what we move ourselves.
    dynamics_->setForceUpdateAllAabbs(false);
    // Bullet then sorts the overlapping pairs before processing them, so contact order does not
    // hang on the pair cache's hash order. Repeatable runs, and so equal state hashes, rely on
    // this.
    dynamics_->getDispatchInfo().m_deterministicOverlappingPairs = true;
    // The islands' working array, sized for a busy level now rather than when it first gets busy
    // (every step resets it to the bodies in the world before using it).
    dynamics_->getSimulationIslandManager()->getUnionFind().allocate(512);
    // Capacity only: these lists start empty and can still grow past these sizes, at the cost of
    // an allocation during play.
    moved_.reserve(256);
    woken_.reserve(256);
    poseWrites_.reserve(256);
    sortedWrites_.reserve(256);
    depthStarts_.reserve(64);
    touched_.reserve(64);
    swept_.reserve(64);
    sweepHits_.reserve(64);
    pairs_.Reserve(kReservedPairs / 2);
    accums_.reserve(512);
    points_.reserve(1024);
    events_.reserve(512);
    deferred_.reserve(64);
    heldExits_.reserve(64);
    heldScratch_.reserve(64);
    prevSeen_.reserve(512);
    seen_.reserve(512);
    // Room for the bodies and ragdolls of the busiest level, and for a character's bones in each
    // ragdoll's list (lists are handed out again in any order, so each gets the same room).
    ragdollParent_.reserve(1024);
    ragdollSize_.reserve(1024);
    ragdollGroup_.reserve(1024);
    ragdollMinId_.reserve(1024);
    ragdolls_.reserve(64);
    spareRagdolls_.reserve(64);
    for (int i = 0; i < 64; ++i) spareRagdolls_.emplace_back().reserve(kRagdollBones);
}

PhysicsImpl::~PhysicsImpl() {
    // Components leave before the world ends; whatever is left is taken out of Bullet's world
    // so that it can be destroyed cleanly.
    for (JointState* j : joints_) {
        // Constraints go before the bodies, since each one refers to bodies that the next loop
        // takes out. A joint without a constraint was never built and has nothing to remove.
        if (j->constraint) dynamics_->removeConstraint(j->constraint.get());
    }
    for (PhysObject* o : slots_) {
        // This call serves bodies as well, because the discrete world's override hands a rigid
        // body on to removeRigidBody. Null entries are free slots.
        if (o && o->inWorld) dynamics_->removeCollisionObject(o->object);
    }
}

// ---- Slots and Bullet's world ----------------------------------------------------------------

PhysObject* PhysicsImpl::ObjectOf(const btBroadphaseProxy* proxy) const {
    return ObjectOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
}

// The Bullet user index is the slot number. Bullet's default of -1, an index past the table and a
// freed slot all give null, so callers must check the result.
PhysObject* PhysicsImpl::ObjectOf(const btCollisionObject* object) const {
    const int slot = object ? object->getUserIndex() : -1;
    return slot >= 0 && slot < int(slots_.size()) ? slots_[size_t(slot)] : nullptr;
}

// Reuses the most recently freed slot before growing the table: with slots 0 to 2 taken and 1
// freed, the next object gets 1. A slot number therefore identifies an object only while that
// object holds it.
int PhysicsImpl::AllocSlot(PhysObject& o) {
    int slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
        slots_[size_t(slot)] = &o;
    } else {
        slot = int(slots_.size());
        slots_.push_back(&o);
    }
    o.slot = slot;
    o.object->setUserIndex(slot);
    return slot;
}

// Needs `o.object` still alive, as it resets the user index there. A second call does nothing,
// because the slot is already -1.
void PhysicsImpl::FreeSlot(PhysObject& o) {
    if (o.slot < 0) return;
    slots_[size_t(o.slot)] = nullptr;
    freeSlots_.push_back(o.slot);
    o.object->setUserIndex(-1);
    o.slot = -1;
}

int PhysicsImpl::LayerOf(const PhysObject& o) const {
    if (o.kind == PhysObject::kBody) return o.owner->body->Object().Layer();
    return o.collider->collider->Object().Layer();
}

bool PhysicsImpl::PairAllowed(const PhysObject& a, const PhysObject& b) {
    // Colliders of one body never touch each other, nor do the bones of one ragdoll.
    if (a.owner && a.owner == b.owner) return false;
    // Ragdoll 0 means the body is in none. Without the test against 0, two ordinary bodies would
    // compare equal and pass through each other.
    if (a.owner && b.owner && a.owner->ragdoll != 0 && a.owner->ragdoll == b.owner->ragdoll) return false;
    // Only an object belonging to a body has an owner, so a trigger meets a kinematic or dynamic
    // body here but not a lone static collider or another lone trigger.
    if (a.kind == PhysObject::kTrigger || b.kind == PhysObject::kTrigger) return a.owner || b.owner;
    // At least one side must be dynamic: dynamic against static passes, while kinematic against
    // static and kinematic against kinematic do not.
    return (a.owner && !a.owner->kinematic) || (b.owner && !b.owner->kinematic);
}

// Reads the objects' layers at the time of the call, whereas the group and mask handed to Bullet
// in Flush stay as they were until the object is added again.
bool PhysicsImpl::FilterAllows(const PhysObject& a, const PhysObject& b) const {
    const ProjectSettings& p = world.Project();
    return p.Collides(LayerOf(a), LayerOf(b)) && PairAllowed(a, b);
}

// Only queues the object; it enters Bullet's world in the next Flush. The two flags keep it from
// being queued or added twice.
void PhysicsImpl::AddToWorld(PhysObject& o) {
    if (o.inWorld || o.pendingAdd) return;
    o.pendingAdd = true;
    pendingAdds_.push_back(&o);
}

void PhysicsImpl::RemoveFromWorld(PhysObject& o) {
    if (o.pendingAdd) {
        // A queued object must leave the queue too, or Flush would later add an object that was
        // meant to be out, perhaps through a dangling pointer.
        std::erase(pendingAdds_, &o);
        o.pendingAdd = false;
    }
    if (!o.inWorld) return;
    if (o.kind == PhysObject::kBody) {
        dynamics_->removeRigidBody(o.owner->rb.get());
    } else {
        dynamics_->removeCollisionObject(o.object);
    }
    o.inWorld = false;
}

void PhysicsImpl::ReAdd(PhysObject& o) {
    // Bullet caches pair decisions: leaving and re-entering the world re-filters every pair.
    // Queued objects enter with their new settings anyway.
    if (!o.inWorld) return;
    // Has to come first: it clears `inWorld`, and AddToWorld returns early while that is set. The
    // object is then out of Bullet's world until the next Flush.
    RemoveFromWorld(o);
    o.wakeOnAdd = true;
    AddToWorld(o);
}

// Brings Bullet's world up to date with the queued changes. Ragdoll membership is settled first
// because pairs are filtered as objects enter, and joints come last so that the queued bodies are
// already in the world.
void PhysicsImpl::Flush() {
    if (ragdollsDirty_) UpdateRagdolls();
    if (!pendingAdds_.empty()) {
        const ProjectSettings& project = world.Project();
        for (PhysObject* o : pendingAdds_) {
            o->pendingAdd = false;
            const int layer = LayerOf(*o);
            // One bit per layer, so layer 3 gives group 8, and the mask is that layer's row of the
            // matrix. The shift is unsigned so that layer 31 is well defined; layers must lie in 0
            // to 31.
            const int group = int(1u << unsigned(layer));
            const int mask = int(project.collisionMatrix[size_t(layer)]);
            if (o->kind == PhysObject::kBody) {
                BodyState& b = *o->owner;
                dynamics_->addRigidBody(b.rb.get(), group, mask);
                if (b.kinematic) {
                    // The states are forced because setActivationState will not replace
                    // DISABLE_DEACTIVATION. A body that was kinematic and is now dynamic would
                    // otherwise never fall asleep.
                    b.rb->forceActivationState(DISABLE_DEACTIVATION);
                } else if (b.startAsleep) {
                    b.rb->forceActivationState(ISLAND_SLEEPING);
                } else {
                    b.rb->forceActivationState(ACTIVE_TAG);
                    // Restarts the sleep timer, so time spent resting before the body was added
                    // again does not count towards falling asleep.
                    b.rb->setDeactivationTime(0);
                }
                // Applies to one entry only; a later ReAdd brings the body back awake.
                b.startAsleep = false;
            } else {
                dynamics_->addCollisionObject(o->object, group, mask);
                if (o->kind == PhysObject::kTrigger) {
                    // Triggers stay awake so that they see sleeping bodies in them every step.
                    o->object->forceActivationState(ACTIVE_TAG);
                } else if (o->wakeOnAdd) {
                    // Bullet skips a pair when both sides are inactive, so a re-added static
                    // collider has to be active for its pairs with sleeping bodies to be looked at
                    // again.
                    o->object->forceActivationState(ACTIVE_TAG);
                    ColliderState& s = *o->collider;
                    // The flag keeps a collider in `wokenStatics_` once, even if it is added again
                    // while still listed.
                    if (!s.wakeQueued) {
                        s.wakeQueued = true;
                        wokenStatics_.push_back(&s);
                    }
                } else {
                    // Static colliders sleep, so that bodies asleep on them cost nothing.
                    o->object->forceActivationState(ISLAND_SLEEPING);
                }
            }
            o->wakeOnAdd = false;
            o->inWorld = true;
        }
        pendingAdds_.clear();
    }
    if (!pendingJoints_.empty()) {
        // The index moves on only when a joint stays, because erasing shifts the next one into
        // place. If A and C can be built but B cannot, the list ends as just B, which is tried
        // again at the next Flush.
        for (size_t i = 0; i < pendingJoints_.size();) {
            JointState* j = pendingJoints_[i];
            BuildJoint(*j);
            if (j->constraint) {
                j->pending = false;
                pendingJoints_.erase(pendingJoints_.begin() + long(i));
            } else {
                ++i;
            }
        }
    }
}


}  // namespace detail

// ---- PhysicsWorld -------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(World& world) : System(world), impl_(std::make_unique<detail::PhysicsImpl>(world)) {}
// Defined here because the header only forward-declares PhysicsImpl, and the unique_ptr needs the
// complete type to delete it.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::OnFixedStep(float fixedDt) { impl_->Step(fixedDt); }
void PhysicsWorld::OnWorldEnding() { impl_->EndWorld(); }

Vector3 PhysicsWorld::Gravity() const { return impl_->gravity; }

void PhysicsWorld::SetGravity(const Vector3& gravity) {
    // One NaN or infinite component would spread into the velocity of every dynamic body that
    // gravity acts on.
    if (!IsFinite(gravity)) {
        Log::Error("Physics: gravity ({}, {}, {}) is not finite; it stays as it was", gravity.x, gravity.y, gravity.z);
        return;
    }
    impl_->SetGravity(gravity);
}

bool PhysicsWorld::QueriesHitTriggers() const { return impl_->queriesHitTriggers; }
void PhysicsWorld::SetQueriesHitTriggers(bool hit) { impl_->queriesHitTriggers = hit; }

// Looks the layer up by name on each call. If it is layer 2, the mask is every bit but 4; a
// negative index means the project has no such layer, and all layers are kept.
LayerMask PhysicsWorld::DefaultRaycastLayers() const {
    const int ignore = GetWorld().Project().NameToLayer("IgnoreRaycast");
    return ignore >= 0 ? LayerMask(~(1u << unsigned(ignore))) : LayerMask::All();
}

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                           LayerMask mask, QueryTriggerInteraction triggers) {
    // UseGlobal takes the world's current setting, Collide includes triggers, and any other value
    // leaves them out.
    const bool hitTriggers = triggers == QueryTriggerInteraction::UseGlobal ? impl_->queriesHitTriggers
                                                                             : triggers == QueryTriggerInteraction::Collide;
    return impl_->Raycast(origin, direction, hit, maxDistance, mask, hitTriggers);
}

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance) {
    return Raycast(origin, direction, hit, maxDistance, DefaultRaycastLayers());
}

int PhysicsWorld::OverlapSphereNonAlloc(const Vector3& centre, float radius, std::span<Collider*> results,
                                        LayerMask mask, QueryTriggerInteraction triggers) {
    const bool hitTriggers = triggers == QueryTriggerInteraction::UseGlobal ? impl_->queriesHitTriggers
                                                                             : triggers == QueryTriggerInteraction::Collide;
    return impl_->OverlapSphere(centre, radius, results, mask, hitTriggers);
}

int64_t PhysicsWorld::StepCount() const { return impl_->StepCount(); }
double PhysicsWorld::LayerSeconds() const { return impl_->LayerSeconds(); }
uint64_t PhysicsWorld::StateHash() const { return impl_->StateHash(); }

// Calls are chained by passing each result in as the next `hash`, so the order of bodies matters
// as well as their values.
uint64_t PhysicsWorld::HashBodyState(uint64_t hash, const float* values, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        uint32_t bits;
        // Hashes the bit pattern, not the number, so 0.0 and -0.0 give different results.
        std::memcpy(&bits, &values[i], sizeof bits);
        for (int k = 0; k < 4; ++k) {
            // Takes the lowest byte first by shifting, which makes the result independent of the
            // machine's byte order: 1.0f is 0x3F800000 and feeds in 00, 00, 80, 3F.
            hash ^= (bits >> (8 * k)) & 0xffu;
            hash *= 1099511628211ull;
        }
    }
    return hash;
}

int PhysicsWorld::NonFiniteBodies() const { return impl_->NonFiniteBodies(); }
int PhysicsWorld::BodyCount() const { return impl_->BodyCount(); }
int PhysicsWorld::ColliderCount() const { return impl_->ColliderCount(); }
int PhysicsWorld::ContactPairCount() const { return impl_->ContactPairCount(); }

namespace physics_test_hook {

btDiscreteDynamicsWorld& BulletWorld(PhysicsWorld& physics) { return physics.Impl().BulletWorld(); }

// A copy is resolved to our object through its user index, so the indices must be current: once a
// slot is freed and reused, an old copy would be judged as the new holder.
bool PairAllowed(PhysicsWorld& physics, const btCollisionObject& a, const btCollisionObject& b) {
    const detail::PhysObject* x = physics.Impl().ObjectOf(&a);
    const detail::PhysObject* y = physics.Impl().ObjectOf(&b);
    return !x || !y || detail::PhysicsImpl::PairAllowed(*x, *y);
}

}  // namespace physics_test_hook
}  // namespace engine

// The physics world on Bullet: one btDiscreteDynamicsWorld per World, stepped exactly once per
// fixed step, so that kinematic velocities and contact impulses belong to that step.

#include "engine/physics/physics_world.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <chrono>
#include <cstdlib>
#include <mutex>

#include "engine/assets/project_settings.h"
#include "engine/core/log.h"
#include "engine/physics/character_joint.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_detail.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/scene_object.h"

namespace engine {
namespace detail {

namespace {

// Bullet's small blocks (broad-phase proxies and tree nodes, collision algorithms) come and go
// whenever a collider enters or leaves physics: a knock-out, a re-layered bullet, a body coming
// to rest. They are kept on free lists by size instead of going back to malloc, so that a
// running game stops allocating once it has met its busiest moments. So are the blocks of
// Bullet's growing arrays up to 64 KiB, by powers of two: an array that grows gives its old
// block back, and the next array to reach that size takes it. Larger blocks go straight to
// malloc. Installed once, before main, for every Bullet world of the process; not under
// AddressSanitizer, which must see every block.
class BulletBlocks {
public:
    static void* Alloc(size_t size) {
        const size_t cls = ClassOf(size);
        if (cls == 0) return Wrap(std::malloc(size + kHeader), 0);
        {
            std::lock_guard<std::mutex> lock(Mutex());
            if (Free* f = Lists()[cls - 1]) {
                Lists()[cls - 1] = f->next;
                return f;
            }
        }
        return Wrap(std::malloc(ClassBytes(cls) + kHeader), cls);
    }
    static void Release(void* p) {
        if (!p) return;
        unsigned char* block = static_cast<unsigned char*>(p) - kHeader;
        size_t cls;
        std::memcpy(&cls, block, sizeof cls);
        if (cls == 0) {
            std::free(block);
            return;
        }
        std::lock_guard<std::mutex> lock(Mutex());
        Free* f = static_cast<Free*>(p);
        f->next = Lists()[cls - 1];
        Lists()[cls - 1] = f;
    }

private:
    static constexpr size_t kClassBytes = 16;
    static constexpr size_t kClasses = 64;       // blocks up to 1 KiB (joints are about 700 bytes)
    static constexpr size_t kLargeClasses = 6;   // then 2, 4, ... 64 KiB
    static constexpr size_t kHeader = 16;        // keeps malloc's 16-byte alignment
    struct Free {
        Free* next;
    };
    // 1-based list of a size; 0 for sizes that go straight to malloc.
    static size_t ClassOf(size_t size) {
        if (size == 0) return 0;
        if (size <= kClasses * kClassBytes) return (size + kClassBytes - 1) / kClassBytes;
        size_t bytes = kClasses * kClassBytes * 2;
        for (size_t large = 1; large <= kLargeClasses; ++large, bytes *= 2) {
            if (size <= bytes) return kClasses + large;
        }
        return 0;
    }
    static size_t ClassBytes(size_t cls) {
        return cls <= kClasses ? cls * kClassBytes : (kClasses * kClassBytes) << (cls - kClasses);
    }
    static void* Wrap(void* raw, size_t cls) {
        if (!raw) return nullptr;
        std::memcpy(raw, &cls, sizeof cls);
        return static_cast<unsigned char*>(raw) + kHeader;
    }
    static Free** Lists() {
        static Free* lists[kClasses + kLargeClasses] = {};
        return lists;
    }
    static std::mutex& Mutex() {
        static std::mutex m;
        return m;
    }
};

#if !defined(__SANITIZE_ADDRESS__)
[[maybe_unused]] const bool kBulletBlocksInstalled = [] {
    btAlignedAllocSetCustom(BulletBlocks::Alloc, BulletBlocks::Release);
    return true;
}();
#endif

// Puts `count` blocks of Bullet's allocation of `bytes` (with its usual 16-byte alignment) on
// the free lists, so that the first busy moment of a level (a knock-out re-entering a ragdoll's
// bones into the broad phase) finds them there instead of going to malloc mid-frame.
// The bones a ragdoll's list has room for before it grows (a character has about a dozen).
constexpr size_t kRagdollBones = 32;

void WarmBulletBlocks(size_t bytes, int count) {
    std::vector<void*> blocks(static_cast<size_t>(count));
    for (void*& b : blocks) b = btAlignedAlloc(bytes, 16);
    for (void* b : blocks) btAlignedFree(b);
}

// Once per process, before the first world: room for the broad-phase proxies and tree nodes of
// a few hundred colliders coming and going, and for Bullet's working arrays of pointers that we
// cannot reserve (the islands' lists of bodies, contacts and joints) as they grow, a few of each
// size at once, to a thousand entries.
void WarmBulletBlocksOnce() {
    static const bool warmed = [] {
        WarmBulletBlocks(sizeof(btDbvtProxy), 1024);
        WarmBulletBlocks(sizeof(btDbvtNode), 2048);
        for (size_t entries = 1; entries <= 1024; entries *= 2) WarmBulletBlocks(entries * sizeof(void*), 6);
        return true;
    }();
    (void)warmed;
}

/// Bullet's sequential-impulse solver with its working arrays reserved up front. They only
/// ever grow (to the largest group of bodies and contacts solved together), and growing them
/// mid-level is a burst of large allocations in the very frame that many bodies start to
/// move. Reserving changes no result: only the arrays' capacity.
class Solver : public btSequentialImpulseConstraintSolver {
public:
    Solver() {
        constexpr int kBodies = 256, kContacts = 512, kJointRows = 1024;
        m_tmpSolverBodyPool.reserve(kBodies);
        m_tmpSolverContactConstraintPool.reserve(kContacts);
        m_tmpSolverNonContactConstraintPool.reserve(kJointRows);
        m_tmpSolverContactFrictionConstraintPool.reserve(2 * kContacts);
        m_tmpSolverContactRollingFrictionConstraintPool.reserve(kContacts);
        m_orderTmpConstraintPool.reserve(kContacts);
        m_orderNonContactConstraintPool.reserve(kJointRows);
        m_orderFrictionConstraintPool.reserve(2 * kContacts);
        m_tmpConstraintSizesPool.reserve(kJointRows);
    }
};

btVector3 Bt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
btQuaternion Bt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
btTransform Bt(const Vector3& p, const Quaternion& q) { return btTransform(Bt(q), Bt(p)); }
Vector3 Gl(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
Quaternion Gl(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }

// Bullet's damping multiplies the velocity by (1 - d) per second; a drag of k per second decays
// it by e^-k per second.
float DragToDamping(float drag) { return drag > 0 ? 1.0f - std::exp(-drag) : 0.0f; }

}  // namespace

/// Holds a body's pose for Bullet: kinematic bodies are read from it once per step, dynamic
/// bodies report through it which of them moved in the step (Bullet calls it for awake bodies only).
class MotionState : public btMotionState {
public:
    MotionState(PhysicsImpl& impl, BodyState& body) : impl_(impl), body_(body) { pose.setIdentity(); }
    void getWorldTransform(btTransform& t) const override { t = pose; }
    void setWorldTransform(const btTransform&) override { impl_.NoteMoved(body_); }
    btTransform pose;

private:
    PhysicsImpl& impl_;
    BodyState& body_;
};

// Room in Bullet's lists for a busy level (its colliders, touching pairs and ragdoll joints),
// reserved when the world is made: they only ever grow, and growing one mid-level allocates in
// the frame that first gets that busy. Reserving changes no result, only the lists' capacity.
constexpr int kReservedObjects = 1024;
constexpr int kReservedBodies = 512;
constexpr int kReservedPairs = 1024;
constexpr int kReservedJoints = 512;

class Dispatcher : public btCollisionDispatcher {
public:
    explicit Dispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {
        m_manifoldsPtr.reserve(kReservedPairs);
    }
};

class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                  btCollisionConfiguration* config)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config) {
        m_collisionObjects.reserve(kReservedObjects);
        m_nonStaticRigidBodies.reserve(kReservedBodies);
        m_constraints.reserve(kReservedJoints);
        m_sortedConstraints.reserve(kReservedJoints);
        m_predictiveManifolds.reserve(64);
    }
    /// Contacts the continuous-collision pass made for this step's fast bodies.
    btAlignedObjectArray<btPersistentManifold*>& Predictive() { return m_predictiveManifolds; }
    void ReleasePredictive() { releasePredictiveContacts(); }
    /// Tells the motion states of the step's awake dynamic bodies that they moved, in Bullet's
    /// order. Bullet's own version first works out an interpolated pose for each of them, which
    /// ours never read (a step is never split, and the write-back reads the body's own pose).
    void synchronizeMotionStates() override {
        if (getSynchronizeAllMotionStates()) {
            btDiscreteDynamicsWorld::synchronizeMotionStates();
            return;
        }
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (!body->isActive() || body->isStaticOrKinematicObject()) continue;
            if (btMotionState* m = body->getMotionState()) m->setWorldTransform(body->getWorldTransform());
        }
    }
};

/// Bullet's pair cache with one change: the step's pairs are put in their deterministic order
/// in a buffer kept from step to step. Bullet's own sorts them into a fresh array on every step,
/// the one heap allocation of a steady step. The order is Bullet's: by the two proxies' ids,
/// largest first (ids are unique, so no two pairs compare equal and the order is fully fixed).
class PairCache : public btHashedOverlappingPairCache {
public:
    PairCache() {
        // Room for a busy level's pairs, and hash tables of the matching size, as Bullet sizes
        // them when its pair list grows (every slot empty while there are no pairs yet).
        getOverlappingPairArray().reserve(kReservedPairs);
        const int capacity = getOverlappingPairArray().capacity();
        m_hashTable.resize(capacity);
        m_next.resize(capacity);
        for (int i = 0; i < capacity; ++i) m_hashTable[i] = m_next[i] = BT_NULL_PAIR;
        order_.reserve(kReservedPairs);
        removals_.reserve(64);
    }
    using btHashedOverlappingPairCache::processAllOverlappingPairs;
    void processAllOverlappingPairs(btOverlapCallback* callback, btDispatcher* dispatcher,
                                    const btDispatcherInfo& info) override {
        if (!info.m_deterministicOverlappingPairs) {
            btHashedOverlappingPairCache::processAllOverlappingPairs(callback, dispatcher, info);
            return;
        }
        btBroadphasePairArray& pairs = getOverlappingPairArray();
        order_.clear();
        for (int i = 0; i < pairs.size(); ++i) {
            const btBroadphasePair& p = pairs[i];
            order_.push_back(Entry{p.m_pProxy0 ? p.m_pProxy0->m_uniqueId : -1, p.m_pProxy1 ? p.m_pProxy1->m_uniqueId : -1, i});
        }
        std::sort(order_.begin(), order_.end(), [](const Entry& a, const Entry& b) {
            return a.uid0 > b.uid0 || (a.uid0 == b.uid0 && a.uid1 > b.uid1);
        });
        // A callback asking for its pair's removal gets it after the walk, so that the indices
        // stay valid (the dispatcher's never asks).
        removals_.clear();
        for (const Entry& e : order_) {
            btBroadphasePair& pair = pairs[e.index];
            if (callback->processOverlap(pair)) removals_.emplace_back(pair.m_pProxy0, pair.m_pProxy1);
        }
        for (const auto& r : removals_) removeOverlappingPair(r.first, r.second, dispatcher);
    }

private:
    struct Entry {
        int uid0, uid1, index;
    };
    std::vector<Entry> order_;
    std::vector<std::pair<btBroadphaseProxy*, btBroadphaseProxy*>> removals_;
};

/// The pair rules beyond the layer matrix, applied when Bullet's broad phase finds a pair.
/// Decisions are cached per pair, so every change of what they read re-adds the object.
class PairFilter : public btOverlapFilterCallback {
public:
    explicit PairFilter(PhysicsImpl& impl) : impl_(impl) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask)) {
            return false;
        }
        const PhysObject* a = impl_.ObjectOf(p0);
        const PhysObject* b = impl_.ObjectOf(p1);
        return !a || !b || PhysicsImpl::PairAllowed(*a, *b);
    }

private:
    PhysicsImpl& impl_;
};

/// Bullet bodies in slabs: Bullet walks every body (sleeping ones too) each step, and bodies
/// made one after another then lie one after another in memory, not between our other records.
class BodyPool {
public:
    void* Take() {
        if (free_.empty()) {
            slabs_.push_back(std::make_unique<Slot[]>(kSlab));
            for (int i = kSlab - 1; i >= 0; --i) free_.push_back(&slabs_.back()[size_t(i)]);
        }
        void* p = free_.back();
        free_.pop_back();
        return p;
    }
    void Give(void* p) { free_.push_back(static_cast<Slot*>(p)); }

private:
    static constexpr int kSlab = 64;
    struct alignas(alignof(btRigidBody)) Slot {
        unsigned char bytes[sizeof(btRigidBody)];
    };
    std::vector<std::unique_ptr<Slot[]>> slabs_;
    std::vector<Slot*> free_;
};

void PooledBodyDelete::operator()(btRigidBody* body) const {
    body->~btRigidBody();
    pool->Give(body);
}

// ---------------------------------------------------------------------------------------------

ColliderState::~ColliderState() = default;
BodyState::~BodyState() = default;
JointState::~JointState() = default;

ColliderState* PhysObject::ColliderAt(int index) const {
    if (kind != kBody) return collider;
    const auto& solids = owner->solids;
    if (solids.empty()) return nullptr;
    if (solids.size() == 1 || index < 0 || index >= int(solids.size())) return solids[0];
    return solids[size_t(index)];
}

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
    dynamics_->getDispatchInfo().m_deterministicOverlappingPairs = true;
    // The islands' working array, sized for a busy level now rather than when it first gets busy
    // (every step resets it to the bodies in the world before using it).
    dynamics_->getSimulationIslandManager()->getUnionFind().allocate(512);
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
        if (j->constraint) dynamics_->removeConstraint(j->constraint.get());
    }
    for (PhysObject* o : slots_) {
        if (o && o->inWorld) dynamics_->removeCollisionObject(o->object);
    }
}

// ---- Slots and Bullet's world ----------------------------------------------------------------

PhysObject* PhysicsImpl::ObjectOf(const btBroadphaseProxy* proxy) const {
    return ObjectOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
}

PhysObject* PhysicsImpl::ObjectOf(const btCollisionObject* object) const {
    const int slot = object ? object->getUserIndex() : -1;
    return slot >= 0 && slot < int(slots_.size()) ? slots_[size_t(slot)] : nullptr;
}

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
    if (a.owner && b.owner && a.owner->ragdoll != 0 && a.owner->ragdoll == b.owner->ragdoll) return false;
    if (a.kind == PhysObject::kTrigger || b.kind == PhysObject::kTrigger) return a.owner || b.owner;
    return (a.owner && !a.owner->kinematic) || (b.owner && !b.owner->kinematic);
}

bool PhysicsImpl::FilterAllows(const PhysObject& a, const PhysObject& b) const {
    const ProjectSettings& p = world.Project();
    return p.Collides(LayerOf(a), LayerOf(b)) && PairAllowed(a, b);
}

void PhysicsImpl::AddToWorld(PhysObject& o) {
    if (o.inWorld || o.pendingAdd) return;
    o.pendingAdd = true;
    pendingAdds_.push_back(&o);
}

void PhysicsImpl::RemoveFromWorld(PhysObject& o) {
    if (o.pendingAdd) {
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
    RemoveFromWorld(o);
    o.wakeOnAdd = true;
    AddToWorld(o);
}

void PhysicsImpl::Flush() {
    if (ragdollsDirty_) UpdateRagdolls();
    if (!pendingAdds_.empty()) {
        const ProjectSettings& project = world.Project();
        for (PhysObject* o : pendingAdds_) {
            o->pendingAdd = false;
            const int layer = LayerOf(*o);
            const int group = int(1u << unsigned(layer));
            const int mask = int(project.collisionMatrix[size_t(layer)]);
            if (o->kind == PhysObject::kBody) {
                BodyState& b = *o->owner;
                dynamics_->addRigidBody(b.rb.get(), group, mask);
                if (b.kinematic) {
                    b.rb->forceActivationState(DISABLE_DEACTIVATION);
                } else if (b.startAsleep) {
                    b.rb->forceActivationState(ISLAND_SLEEPING);
                } else {
                    b.rb->forceActivationState(ACTIVE_TAG);
                    b.rb->setDeactivationTime(0);
                }
                b.startAsleep = false;
            } else {
                dynamics_->addCollisionObject(o->object, group, mask);
                if (o->kind == PhysObject::kTrigger) {
                    // Triggers stay awake so that they see sleeping bodies in them every step.
                    o->object->forceActivationState(ACTIVE_TAG);
                } else if (o->wakeOnAdd) {
                    o->object->forceActivationState(ACTIVE_TAG);
                    ColliderState& s = *o->collider;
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

// ---- Colliders --------------------------------------------------------------------------------

BodyState* PhysicsImpl::FindOwner(const Collider& c) const {
    for (const Transform* t = &c.GetTransform(); t; t = t->Parent()) {
        for (const auto& comp : t->Object().Components()) {
            auto* rb = dynamic_cast<RigidBody*>(comp.get());
            if (rb && rb->state_) return rb->state_.get();
        }
    }
    return nullptr;
}

void PhysicsImpl::BuildShape(ColliderState& s) {
    s.shape = s.collider->WorldShape();
    s.baseShape = s.shape;
    s.builtScale = s.collider->GetTransform().LossyScale();
    btCollisionShape* shape = nullptr;
    switch (s.shape.kind) {
        case ColliderShape::Box: {
            auto* box = new btBoxShape(Bt(s.shape.halfExtents));
            // Bullet keeps the margin inside the box; thin boxes need a thinner one.
            const float thin = ShapeInnerRadius(s.shape);
            if (thin * 0.2f < box->getMargin()) box->setMargin(thin * 0.2f);
            shape = box;
            break;
        }
        case ColliderShape::Sphere: shape = new btSphereShape(s.shape.radius); break;
        case ColliderShape::Capsule: {
            const float r = s.shape.radius;
            const float h = 2.0f * s.shape.halfHeight;
            if (s.shape.axis == 0) {
                shape = new btCapsuleShapeX(r, h);
            } else if (s.shape.axis == 2) {
                shape = new btCapsuleShapeZ(r, h);
            } else {
                shape = new btCapsuleShape(r, h);
            }
            break;
        }
    }
    s.btShape.reset(shape);
}

void PhysicsImpl::RescaleOwnShape(ColliderState& s) {
    // Boxes and spheres rescale in place (a zone stretched every frame allocates nothing);
    // capsules get a new shape.
    s.shape = s.collider->WorldShape();
    s.builtScale = s.collider->GetTransform().LossyScale();
    const ColliderShape& base = s.baseShape;
    if (s.shape.kind == ColliderShape::Box) {
        auto* box = static_cast<btBoxShape*>(s.btShape.get());
        box->setLocalScaling(Bt(s.shape.halfExtents / base.halfExtents));
        box->setMargin(std::min(0.04f, ShapeInnerRadius(s.shape) * 0.2f));
    } else if (s.shape.kind == ColliderShape::Sphere) {
        s.btShape->setLocalScaling(btVector3(1, 1, 1) * (s.shape.radius / base.radius));
    } else {
        std::unique_ptr<btCollisionShape> old = std::move(s.btShape);
        BuildShape(s);
        s.own->setCollisionShape(s.btShape.get());
    }
}

void PhysicsImpl::RebuildBodyShapes(BodyState& b) {
    // The body keeps using the old shapes until it is rebuilt around the new ones.
    std::vector<std::unique_ptr<btCollisionShape>> old;
    for (ColliderState* s : b.solids) {
        old.push_back(std::move(s->btShape));
        BuildShape(*s);
    }
    RebuildBody(b);
}

void PhysicsImpl::PlaceOwnObject(ColliderState& s) {
    Transform& t = s.collider->GetTransform();
    const Vector3 centre = t.TransformPoint(s.collider->Center());
    const Quaternion rot = t.Rotation();
    s.seenChange = t.ChangeCount();
    if (!InPhysicsRange(centre) || !IsFinite(rot)) {
        if (!s.reportedPose) {
            Log::Error("{}: the transform is not finite or beyond physics' range; its collider stays where it was", ObjectPath(s.collider->Object()));
            s.reportedPose = true;
        }
        return;
    }
    s.reportedPose = false;
    s.own->setWorldTransform(Bt(centre, rot));
    if (s.obj.inWorld) btWorld_->updateSingleAabb(s.own.get());
}

void TransformWatch::OnTransformChanged(Transform&) { impl->Queue(*this); }

void PhysicsImpl::Queue(TransformWatch& w) {
    if (w.queued) return;
    w.queued = true;
    watchQueue_.push_back(&w);
}

TransformWatch& PhysicsImpl::WatchOf(Transform& t) {
    if (auto* existing = dynamic_cast<TransformWatch*>(t.Listener()); existing && existing->impl == this) return *existing;
    if (t.Listener()) {
        Log::Error("{}: its transform already has a listener; physics takes it over", ObjectPath(t.Object()));
    }
    auto w = std::make_unique<TransformWatch>();
    w->impl = this;
    w->transform = &t;
    w->index = int(watches_.size());
    t.SetListener(w.get());
    watches_.push_back(std::move(w));
    return *watches_.back();
}

void PhysicsImpl::Unwatch(TransformWatch& w) {
    if (!w.bodies.empty() || !w.movers.empty()) return;
    if (w.transform->Listener() == &w) w.transform->SetListener(nullptr);
    if (w.queued) std::erase(watchQueue_, &w);
    const int index = w.index;
    watches_[size_t(index)] = std::move(watches_.back());
    watches_[size_t(index)]->index = index;
    watches_.pop_back();  // destroys `w`
}

void PhysicsImpl::ReleaseMover(ColliderState& s) {
    if (s.wakeQueued) {
        std::erase(wokenStatics_, &s);
        s.wakeQueued = false;
    }
    if (!s.watch) return;
    TransformWatch& w = *s.watch;
    s.watch = nullptr;
    std::erase(w.movers, &s);
    Unwatch(w);
}

void PhysicsImpl::AttachCollider(ColliderState& s, BodyState* owner) {
    s.owner = owner;
    s.trigger = s.collider->IsTrigger();
    if (owner && !s.trigger) {
        owner->solids.push_back(&s);
        // Keep the child order stable (creation order) whatever order they joined in.
        std::sort(owner->solids.begin(), owner->solids.end(),
                  [](const ColliderState* x, const ColliderState* y) { return x->id < y->id; });
        RebuildBody(*owner);
        return;
    }
    s.own = std::make_unique<btCollisionObject>();
    s.own->setCollisionShape(s.btShape.get());
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (s.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    s.own->setCollisionFlags(flags);
    s.own->setFriction(PhysicsWorld::kFriction);
    s.own->setRestitution(0);
    s.obj = PhysObject{};
    s.obj.kind = s.trigger ? PhysObject::kTrigger : PhysObject::kStatic;
    s.obj.owner = s.trigger ? owner : nullptr;
    s.obj.collider = &s;
    s.obj.object = s.own.get();
    AllocSlot(s.obj);
    if (s.trigger && owner) owner->triggers.push_back(&s);
    PlaceOwnObject(s);
    AddToWorld(s.obj);
    s.watch = &WatchOf(*s.transform);
    s.watch->movers.push_back(&s);
}

void PhysicsImpl::DetachCollider(ColliderState& s) {
    BodyState* owner = s.owner;
    if (s.own) {
        ReleaseMover(s);
        RemoveFromWorld(s.obj);
        FreeSlot(s.obj);
        s.own.reset();
        if (owner) std::erase(owner->triggers, &s);
    } else if (owner) {
        std::erase(owner->solids, &s);
        // The body lets go of the shape before the collider frees it.
        RebuildBody(*owner);
    }
    s.owner = nullptr;
    s.childIndex = -1;
}

void PhysicsImpl::AddCollider(Collider& c) {
    if (c.state_) return;
    auto st = std::make_unique<ColliderState>();
    st->collider = &c;
    st->impl = this;
    st->id = c.InstanceId();
    st->epoch = c.epoch_;
    st->object = &c.Object();
    st->transform = &c.GetTransform();
    BodyState* owner = FindOwner(c);
    // Room for the contacts of a busy collider, so that steps need not grow it: more for one with
    // no body, which may be the ground or a border that a whole pile of ragdolls lies against.
    st->pairs.reserve(owner ? 16 : 64);
    ColliderState& s = *st;
    c.state_ = std::move(st);
    BuildShape(s);
    AttachCollider(s, owner);
    ++colliderCount_;
}

void PhysicsImpl::RemoveCollider(Collider& c) {
    if (!c.state_) return;
    ColliderState& s = *c.state_;
    PooledVector<Event> exits;
    for (const PairKey& key : PooledVector<PairKey>(s.pairs)) {
        PairTable::Entry* e = pairs_.Find(key);
        if (!e) continue;
        exits.push_back(ExitOf(*e));
        ErasePair(key);
    }
    DetachCollider(s);
    std::unique_ptr<ColliderState> dead = std::move(c.state_);
    ++c.epoch_;
    --colliderCount_;
    dead.reset();
    // The collider still exists (it is being disabled): both sides hear that the contact ended.
    // Not while the whole world is torn down: the other side may already be half gone.
    if (!ending) DeliverExits(exits);
}

void PhysicsImpl::RebuildCollider(Collider& c) {
    if (!c.state_) return;
    ColliderState& s = *c.state_;
    DetachCollider(s);
    BuildShape(s);
    AttachCollider(s, FindOwner(c));
    RecheckPairs(s);
}

void PhysicsImpl::ColliderLayerChanged(Collider& c) {
    if (!c.state_) return;
    ColliderState& s = *c.state_;
    if (s.own) {
        ReAdd(s.obj);
        RecheckPairs(s);
    } else if (s.owner) {
        CheckLayers(*s.owner);
    }
}

void PhysicsImpl::CheckLayers(BodyState& b) {
    // A body is one collision object: its solid colliders collide on the body's layer.
    const int layer = b.body->Object().Layer();
    for (ColliderState* s : b.solids) {
        const SceneObject& o = s->collider->Object();
        if (o.Layer() != layer && !s->reportedLayer) {
            Log::Warning("{}: its collider is on layer {} but belongs to the body of '{}' on layer {}; it collides as {}",
                         ObjectPath(o), o.Layer(), ObjectPath(b.body->Object()), layer, layer);
            s->reportedLayer = true;
        }
    }
}

// ---- Bodies ------------------------------------------------------------------------------------

BodyState* PhysicsImpl::RegisteredBody(const SceneObject& o) const {
    for (const auto& comp : o.Components()) {
        auto* rb = dynamic_cast<RigidBody*>(comp.get());
        if (rb && rb->state_) return rb->state_.get();
    }
    return nullptr;
}

btTransform PhysicsImpl::ComOf(const BodyState& b, const Vector3& pos, const Quaternion& rot) const {
    return Bt(pos + rot * b.offsetPos, rot * b.offsetRot);
}

void PhysicsImpl::PivotOf(const BodyState& b, const btTransform& com, Vector3& pos, Quaternion& rot) const {
    PivotFrom(b, Gl(com.getOrigin()), Gl(com.getRotation()), pos, rot);
}

void PhysicsImpl::PivotFrom(const BodyState& b, const Vector3& comOrigin, const Quaternion& comRotation, Vector3& pos,
                            Quaternion& rot) {
    rot = comRotation;
    pos = comOrigin;
    // Most bodies have one collider centred on their object: nothing to undo.
    if (b.offsetRot != QuatIdentity()) rot = rot * glm::inverse(b.offsetRot);
    if (b.offsetPos != Vector3(0.0f)) pos -= rot * b.offsetPos;
}

void PhysicsImpl::BodyPose(const BodyState& b, Vector3& pos, Quaternion& rot) const {
    PivotOf(b, b.rb->getWorldTransform(), pos, rot);
}

namespace {
// The world frame Bullet holds for a collider's shape: its own object, or its body's with the
// child offset of a compound. False when the collider is not in Bullet (its transform then holds).
bool BulletFrame(const ColliderState& s, btTransform& t) {
    if (s.own) {
        t = s.own->getWorldTransform();
        return true;
    }
    if (s.owner && s.owner->rb) {
        t = s.owner->rb->getWorldTransform();
        if (s.owner->ownShape && s.childIndex >= 0) t = t * Bt(s.childPos, s.childRot);
        return true;
    }
    return false;
}
}  // namespace

void PhysicsImpl::ShapePose(const ColliderState& s, Vector3& centre, Quaternion& rot) const {
    btTransform t;
    if (!BulletFrame(s, t)) {
        const Transform& tr = s.collider->GetTransform();
        centre = tr.TransformPoint(s.collider->Center());
        rot = tr.Rotation();
        return;
    }
    centre = Gl(t.getOrigin());
    rot = Gl(t.getRotation());
}

void PhysicsImpl::ShapeFrame(const ColliderState& s, Vector3& centre, glm::mat3& axes) const {
    btTransform t;
    if (!BulletFrame(s, t)) {
        const Transform& tr = s.collider->GetTransform();
        centre = tr.TransformPoint(s.collider->Center());
        axes = glm::mat3_cast(tr.Rotation());
        return;
    }
    centre = Gl(t.getOrigin());
    const btMatrix3x3& m = t.getBasis();
    for (int c = 0; c < 3; ++c) axes[c] = Vector3(m[0][c], m[1][c], m[2][c]);
}

bool PhysicsImpl::ClosestPointOnBody(const BodyState& b, const Vector3& point, Vector3& closest) const {
    bool found = false;
    float best = 0;
    for (const ColliderState* s : b.solids) {
        Vector3 c;
        glm::mat3 axes;
        ShapeFrame(*s, c, axes);
        const Vector3 p = ClosestPointOnShape(s->shape, c, axes, point);
        const float d = SqrMagnitude(p - point);
        if (!found || d < best) {
            found = true;
            best = d;
            closest = p;
        }
    }
    return found;
}

void PhysicsImpl::ApplyBodyTuning(BodyState& b) {
    RigidBody& body = *b.body;
    btRigidBody& rb = *b.rb;
    int flags = rb.getCollisionFlags();
    if (b.kinematic) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    } else {
        flags &= ~btCollisionObject::CF_KINEMATIC_OBJECT;
    }
    rb.setCollisionFlags(flags);
    if (b.kinematic) {
        rb.setMassProps(0, btVector3(0, 0, 0));
    } else {
        btVector3 inertia(0, 0, 0);
        const float mass = body.mass_;
        if (b.solids.empty()) {
            inertia = btVector3(1, 1, 1) * (0.4f * mass);  // a unit sphere's, so that it can still turn
        } else {
            rb.getCollisionShape()->calculateLocalInertia(mass, inertia);
        }
        rb.setMassProps(mass, inertia);
    }
    rb.updateInertiaTensor();
    rb.setDamping(DragToDamping(body.drag_), DragToDamping(body.angularDrag_));
    // Limbs do not roll like logs: without this a bone lying on the ground rolls back and forth
    // against its joint limits and the ragdoll never comes to rest.
    rb.setRollingFriction(b.ragdoll != 0 ? PhysicsWorld::kRagdollRollingFriction : 0.0f);
    rb.setLinearFactor(btVector3(body.freezePosX_ ? 0 : 1, body.freezePosY_ ? 0 : 1, body.freezePosZ_ ? 0 : 1));
    rb.setAngularFactor(btVector3(body.freezeRotX_ ? 0 : 1, body.freezeRotY_ ? 0 : 1, body.freezeRotZ_ ? 0 : 1));
    if (body.useGravity_ && !b.kinematic) {
        rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(Bt(gravity));
    } else {
        rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(btVector3(0, 0, 0));
    }
    if (body.continuous_ && !b.kinematic && b.ccdRadius > 0) {
        // Bullet sweeps a sphere inside the shape when a step moves the body more than half of it.
        rb.setCcdMotionThreshold(b.ccdRadius * 0.5f);
        rb.setCcdSweptSphereRadius(b.ccdRadius * 0.9f);
    } else {
        rb.setCcdMotionThreshold(0);
        rb.setCcdSweptSphereRadius(0);
    }
}

void PhysicsImpl::RebuildBody(BodyState& b) {
    RigidBody& body = *b.body;
    Transform& t = body.GetTransform();
    Vector3 objPos = t.Position();
    Quaternion objRot = t.Rotation();
    if (!InPhysicsRange(objPos) || !IsFinite(objRot)) {
        ReportBadPose(b);
        if (b.rb) {
            BodyPose(b, objPos, objRot);
        } else {
            objPos = Vector3(0.0f);
            objRot = QuatIdentity();
        }
    }
    btVector3 lin(0, 0, 0), ang(0, 0, 0);
    if (b.rb) {
        lin = b.rb->getLinearVelocity();
        ang = b.rb->getAngularVelocity();
    }
    const bool readd = b.obj.inWorld;
    if (readd) RemoveFromWorld(b.obj);
    std::unique_ptr<btCollisionShape> oldShape = std::move(b.ownShape);

    const Quaternion invObj = glm::inverse(objRot);
    btCollisionShape* shape = nullptr;
    b.ccdRadius = 0;
    if (b.solids.empty()) {
        b.ownShape = std::make_unique<btEmptyShape>();
        shape = b.ownShape.get();
        b.offsetPos = Vector3(0.0f);
        b.offsetRot = QuatIdentity();
    } else if (b.solids.size() == 1) {
        // One collider: the body uses its shape directly, centred on it.
        ColliderState& s = *b.solids[0];
        const Transform& ct = s.collider->GetTransform();
        b.offsetPos = invObj * (ct.TransformPoint(s.collider->Center()) - objPos);
        b.offsetRot = glm::normalize(invObj * ct.Rotation());
        s.childIndex = 0;
        s.childPos = Vector3(0.0f);
        s.childRot = QuatIdentity();
        shape = s.btShape.get();
        b.ccdRadius = ShapeInnerRadius(s.shape);
    } else {
        // Several: a compound around their volume-weighted centre.
        std::vector<std::pair<Vector3, Quaternion>> local;
        local.reserve(b.solids.size());
        Vector3 com(0.0f);
        float volume = 0;
        for (ColliderState* s : b.solids) {
            const Transform& ct = s->collider->GetTransform();
            local.emplace_back(invObj * (ct.TransformPoint(s->collider->Center()) - objPos),
                               glm::normalize(invObj * ct.Rotation()));
            const float v = ShapeVolume(s->shape);
            com += local.back().first * v;
            volume += v;
        }
        com = volume > 0 ? com / volume : Vector3(0.0f);
        auto compound = std::make_unique<btCompoundShape>(b.solids.size() > 8, int(b.solids.size()));
        for (size_t i = 0; i < b.solids.size(); ++i) {
            ColliderState& s = *b.solids[i];
            s.childIndex = int(i);
            s.childPos = local[i].first - com;
            s.childRot = local[i].second;
            compound->addChildShape(Bt(s.childPos, s.childRot), s.btShape.get());
        }
        b.offsetPos = com;
        b.offsetRot = QuatIdentity();
        shape = compound.get();
        b.ownShape = std::move(compound);
    }
    b.sweepRadius = 0;
    for (ColliderState* s : b.solids) {
        const float r = ShapeInnerRadius(s->shape);
        if (b.sweepRadius == 0 || r < b.sweepRadius) b.sweepRadius = r;
    }
    for (ColliderState* s : b.triggers) {
        const float r = ShapeInnerRadius(s->shape);
        if (b.sweepRadius == 0 || r < b.sweepRadius) b.sweepRadius = r;
    }

    const btTransform com = ComOf(b, objPos, objRot);
    if (!b.rb) {
        b.motion = std::make_unique<MotionState>(*this, b);
        b.motion->pose = com;
        btRigidBody::btRigidBodyConstructionInfo info(0, b.motion.get(), shape, btVector3(0, 0, 0));
        info.m_friction = PhysicsWorld::kFriction;
        info.m_restitution = 0;
        info.m_linearSleepingThreshold = PhysicsWorld::kSleepLinearSpeed;
        info.m_angularSleepingThreshold = PhysicsWorld::kSleepAngularDegrees * kDeg2Rad;
        b.rb = std::unique_ptr<btRigidBody, PooledBodyDelete>(new (bodyPool_->Take()) btRigidBody(info),
                                                              PooledBodyDelete{bodyPool_.get()});
        b.obj = PhysObject{};
        b.obj.kind = PhysObject::kBody;
        b.obj.owner = &b;
        b.obj.object = b.rb.get();
        AllocSlot(b.obj);
    } else {
        b.rb->setCollisionShape(shape);
        b.motion->pose = com;
        b.rb->setWorldTransform(com);
        b.rb->setInterpolationWorldTransform(com);
    }
    ApplyBodyTuning(b);
    if (!b.kinematic) {
        b.rb->setLinearVelocity(lin);
        b.rb->setAngularVelocity(ang);
    }
    b.teleport = true;
    if (b.watch) Queue(*b.watch);  // a kinematic body clears `teleport` at the next step
    b.seenChange = t.ChangeCount();
    b.builtScale = t.LossyScale();
    CheckLayers(b);
    if (readd) {
        b.obj.wakeOnAdd = true;
        AddToWorld(b.obj);
    }
    // Joint frames live in the bodies' centre-of-mass frames: rebuild them.
    for (JointState* j : PooledVector<JointState*>(b.joints.begin(), b.joints.end())) DropJoint(*j);
    for (ColliderState* s : b.solids) RecheckPairs(*s);
    for (ColliderState* s : b.triggers) RecheckPairs(*s);
    oldShape.reset();
}

void PhysicsImpl::AddBody(RigidBody& body) {
    if (body.state_) return;
    auto st = std::make_unique<BodyState>();
    st->body = &body;
    st->impl = this;
    st->id = body.InstanceId();
    st->object = &body.Object();
    st->transform = &body.GetTransform();
    st->kinematic = body.isKinematic_;
    BodyState& b = *st;
    body.state_ = std::move(st);
    b.listIndex = int(bodies_.size());
    bodies_.push_back(&b);
    b.watch = &WatchOf(*b.transform);
    b.watch->bodies.push_back(&b);
    RebuildBody(b);
    AddToWorld(b.obj);
    // Colliders already in physics on this object or below, that now belong to this body.
    std::vector<Transform*> stack{&body.GetTransform()};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        for (const auto& comp : t->Object().Components()) {
            auto* c = dynamic_cast<Collider*>(comp.get());
            if (!c || !c->state_ || c->state_->owner == &b) continue;
            if (FindOwner(*c) != &b) continue;
            DetachCollider(*c->state_);
            AttachCollider(*c->state_, &b);
            RecheckPairs(*c->state_);
        }
        for (Transform* child : t->Children()) stack.push_back(child);
    }
    ragdollsDirty_ = true;
    descendantsDirty_ = true;
}

void PhysicsImpl::RemoveBody(RigidBody& body) {
    if (!body.state_) return;
    BodyState& b = *body.state_;
    for (JointState* j : PooledVector<JointState*>(b.joints.begin(), b.joints.end())) DropJoint(*j);
    // Let go of the colliders first; they join the next body up (or turn static) once this one is gone.
    PooledVector<ColliderState*> colliders(b.solids);
    colliders.insert(colliders.end(), b.triggers.begin(), b.triggers.end());
    for (ColliderState* s : b.triggers) {
        ReleaseMover(*s);
        RemoveFromWorld(s->obj);
        FreeSlot(s->obj);
        s->own.reset();
        s->owner = nullptr;
    }
    for (ColliderState* s : b.solids) {
        s->owner = nullptr;
        s->childIndex = -1;
    }
    b.solids.clear();
    b.triggers.clear();
    RemoveFromWorld(b.obj);
    FreeSlot(b.obj);
    BodyState* last = bodies_.back();
    bodies_[size_t(b.listIndex)] = last;
    last->listIndex = b.listIndex;
    bodies_.pop_back();
    std::erase(moved_, &b);
    std::erase(touched_, &b);
    std::erase(woken_, &b);
    if (TransformWatch* w = b.watch) {
        b.watch = nullptr;
        std::erase(w->bodies, &b);
        Unwatch(*w);
    }
    std::unique_ptr<BodyState> dead = std::move(body.state_);
    dead.reset();
    for (ColliderState* s : colliders) {
        // A collider on an object that is being destroyed leaves physics right after.
        if (s->collider->Object().IsDestroying()) continue;
        AttachCollider(*s, FindOwner(*s->collider));
        RecheckPairs(*s);
    }
    ragdollsDirty_ = true;
    descendantsDirty_ = true;
}

void PhysicsImpl::BodyLayerChanged(RigidBody& body) {
    if (!body.state_) return;
    BodyState& b = *body.state_;
    ReAdd(b.obj);
    CheckLayers(b);
    for (ColliderState* s : b.solids) RecheckPairs(*s);
}

void PhysicsImpl::BodyHierarchyChanged(RigidBody& body) {
    if (!body.state_) return;
    descendantsDirty_ = true;
    RebuildBody(*body.state_);
}

void PhysicsImpl::SetKinematic(BodyState& b, bool kinematic) {
    if (b.kinematic == kinematic) return;
    Transform& t = b.body->GetTransform();
    Vector3 pos = t.Position();
    Quaternion rot = t.Rotation();
    if (!InPhysicsRange(pos) || !IsFinite(rot)) BodyPose(b, pos, rot);
    const bool readd = b.obj.inWorld;
    if (readd) RemoveFromWorld(b.obj);
    b.kinematic = kinematic;
    ApplyBodyTuning(b);
    Queue(*b.watch);
    // Either way the body starts from rest where its object stands.
    b.rb->setLinearVelocity(btVector3(0, 0, 0));
    b.rb->setAngularVelocity(btVector3(0, 0, 0));
    b.rb->clearForces();
    const btTransform com = ComOf(b, pos, rot);
    b.rb->setWorldTransform(com);
    b.rb->setInterpolationWorldTransform(com);
    b.rb->setInterpolationLinearVelocity(btVector3(0, 0, 0));
    b.rb->setInterpolationAngularVelocity(btVector3(0, 0, 0));
    b.motion->pose = com;
    b.teleport = true;
    b.hasMovePos = b.hasMoveRot = false;
    b.seenChange = t.ChangeCount();
    if (readd) {
        b.obj.wakeOnAdd = true;
        AddToWorld(b.obj);
    }
    if (!kinematic) Touch(b);
    for (ColliderState* s : b.solids) RecheckPairs(*s);
    for (ColliderState* s : b.triggers) RecheckPairs(*s);
}

void PhysicsImpl::SetGravity(const Vector3& g) {
    gravity = g;
    dynamics_->setGravity(Bt(g));
    for (BodyState* b : bodies_) {
        if (!b->kinematic && b->body->useGravity_) b->rb->setGravity(Bt(g));
    }
}

void PhysicsImpl::Sleep(BodyState& b) {
    if (b.kinematic) return;
    b.rb->setLinearVelocity(btVector3(0, 0, 0));
    b.rb->setAngularVelocity(btVector3(0, 0, 0));
    b.rb->clearForces();
    if (b.obj.inWorld) {
        b.rb->forceActivationState(ISLAND_SLEEPING);
    } else {
        b.startAsleep = true;
    }
}

void PhysicsImpl::Touch(BodyState& b) {
    if (b.touchedStep == step_) return;
    b.touchedStep = step_;
    touched_.push_back(&b);
}

void PhysicsImpl::ReportBadPose(BodyState& b) {
    if (b.reportedPose) return;
    Log::Error("{}: the transform is not finite or beyond physics' range; its body stays where physics has it", ObjectPath(b.body->Object()));
    b.reportedPose = true;
}

void PhysicsImpl::Teleport(BodyState& b, const Vector3& pos, const Quaternion& rot, bool writeTransform) {
    const btTransform com = ComOf(b, pos, rot);
    b.rb->setWorldTransform(com);
    b.rb->setInterpolationWorldTransform(com);
    b.motion->pose = com;
    if (b.obj.inWorld) btWorld_->updateSingleAabb(b.rb.get());
    if (b.kinematic) {
        b.teleport = true;
        Queue(*b.watch);
    } else {
        b.rb->activate(true);
        b.startAsleep = false;
        Touch(b);
    }
    Transform& t = b.body->GetTransform();
    if (writeTransform) t.SetPositionAndRotation(pos, rot);
    b.seenChange = t.ChangeCount();
    b.reportedPose = false;
    for (ColliderState* s : b.solids) RecheckPairs(*s);
}

void PhysicsImpl::RefreshDescendants() {
    descendantsDirty_ = false;
    // The lists keep their capacity, and the sort below needs no buffer: a knock-out or a destroyed
    // object (which both mark the hierarchy dirty) regroups the bodies without going to the heap.
    for (BodyState* b : bodies_) b->bodyDescendants.clear();
    for (BodyState* b : bodies_) {
        int depth = 0;
        for (const Transform* t = b->body->GetTransform().Parent(); t; t = t->Parent()) {
            ++depth;
            if (BodyState* above = RegisteredBody(t->Object())) above->bodyDescendants.push_back(b);
        }
        b->depth = depth;
    }
    // Parents before children, so that restoring poses top-down leaves every body where physics
    // has it. A stable insertion sort by depth: the lists are a character's bones at most, and
    // bodies of the same depth keep the order they were found in.
    for (BodyState* b : bodies_) {
        std::vector<BodyState*>& list = b->bodyDescendants;
        for (size_t i = 1; i < list.size(); ++i) {
            BodyState* x = list[i];
            size_t j = i;
            for (; j > 0 && list[j - 1]->depth > x->depth; --j) list[j] = list[j - 1];
            list[j] = x;
        }
    }
}

// ---- Joints ------------------------------------------------------------------------------------

void PhysicsImpl::AddJoint(CharacterJoint& joint) {
    if (joint.state_) return;
    joint.state_ = std::make_unique<JointState>();
    JointState& j = *joint.state_;
    j.joint = &joint;
    j.listIndex = int(joints_.size());
    joints_.push_back(&j);
    j.pending = true;
    pendingJoints_.push_back(&j);
    ragdollsDirty_ = true;
}

void PhysicsImpl::RemoveJoint(CharacterJoint& joint) {
    if (!joint.state_) return;
    JointState& j = *joint.state_;
    DropJoint(j);
    if (j.pending) std::erase(pendingJoints_, &j);
    JointState* last = joints_.back();
    joints_[size_t(j.listIndex)] = last;
    last->listIndex = j.listIndex;
    joints_.pop_back();
    joint.state_.reset();
    ragdollsDirty_ = true;
}

void PhysicsImpl::DropJoint(JointState& j) {
    if (j.constraint) {
        dynamics_->removeConstraint(j.constraint.get());
        j.constraint.reset();
    }
    if (j.a) std::erase(j.a->joints, &j);
    if (j.b) std::erase(j.b->joints, &j);
    j.a = j.b = nullptr;
    if (!j.pending) {
        j.pending = true;
        pendingJoints_.push_back(&j);
    }
}

void PhysicsImpl::BuildJoint(JointState& j) {
    CharacterJoint& jc = *j.joint;
    BodyState* a = RegisteredBody(jc.Object());
    RigidBody* connected = jc.connectedBody.Get();
    BodyState* b = connected ? connected->state_.get() : nullptr;
    if (!a || !b || a == b) {
        if (!j.reported && !jc.Object().IsDestroying()) {
            const char* why = !a ? "its object has no RigidBody in physics"
                              : a == b ? "it is connected to its own body"
                                       : "its connected body is missing (unset, destroyed or not in physics)";
            Log::Error("{}: CharacterJoint ignored: {}", ObjectPath(jc.Object()), why);
            j.reported = true;
        }
        return;
    }
    if (!a->obj.inWorld || !b->obj.inWorld) return;
    j.reported = false;
    float low = std::clamp(jc.lowTwistLimit, -180.0f, 180.0f);
    float high = std::clamp(jc.highTwistLimit, -180.0f, 180.0f);
    if (low > high) std::swap(low, high);
    const auto identity = [](const BodyState& s) { return s.offsetPos == Vector3(0.0f) && s.offsetRot == QuatIdentity(); };
    const auto offsetOf = [](const BodyState& s) { return Bt(s.offsetPos, s.offsetRot); };
    if (!j.framed || j.framedWith != b->id) {
        const Transform& t = jc.GetTransform();
        const Vector3 axis = t.TransformDirection(jc.axis);
        const Vector3 swing = t.TransformDirection(jc.swingAxis);
        const Vector3 anchor = t.TransformPoint(jc.anchor);
        if (!IsFinite(anchor) || !IsFinite(axis) || !IsFinite(swing)) {
            Log::Error("{}: CharacterJoint ignored: its anchor or axes are not finite", ObjectPath(jc.Object()));
            j.reported = true;
            return;
        }
        // The joint frame: x along the twist axis, y along the swing axis made square to it.
        btVector3 x = Bt(axis);
        btVector3 y = Bt(swing);
        if (x.length2() < 1e-12f) x = btVector3(1, 0, 0);
        x.normalize();
        y -= x * x.dot(y);
        if (y.length2() < 1e-12f) {
            btVector3 unused;
            btPlaneSpace1(x, y, unused);
        }
        y.normalize();
        const btVector3 z = x.cross(y);
        const btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
        const btTransform frame(basis, Bt(anchor));
        const auto store = [&](const BodyState& s, float* out) {
            const btTransform& com = s.rb->getCenterOfMassTransform();
            const btTransform pivot = identity(s) ? com : com * offsetOf(s).inverse();
            const btTransform f = pivot.inverse() * frame;
            for (int r = 0; r < 3; ++r) {
                for (int c = 0; c < 3; ++c) out[r * 3 + c] = f.getBasis()[r][c];
            }
            for (int k = 0; k < 3; ++k) out[9 + k] = f.getOrigin()[k];
        };
        store(*a, j.frameInA);
        store(*b, j.frameInB);
        j.framed = true;
        j.framedWith = b->id;
    }
    const auto load = [&](const BodyState& s, const float* in) {
        const btTransform f(btMatrix3x3(in[0], in[1], in[2], in[3], in[4], in[5], in[6], in[7], in[8]),
                            btVector3(in[9], in[10], in[11]));
        return identity(s) ? f : offsetOf(s).inverse() * f;  // from the object's frame to the centre of mass's
    };
    const btTransform frameA = load(*a, j.frameInA);
    btTransform frameB = load(*b, j.frameInB);
    // Bullet's twist limit is symmetric: turn one frame so that [low, high] becomes ±half the range.
    const float centre = 0.5f * (low + high) * kDeg2Rad;
    if (centre != 0) frameB.setBasis(frameB.getBasis() * btMatrix3x3(btQuaternion(btVector3(1, 0, 0), centre)));
    auto constraint = std::make_unique<btConeTwistConstraint>(*a->rb, *b->rb, frameA, frameB);
    // Bullet's first swing span turns about the frame's z, the second about its y.
    const float swing1 = std::clamp(std::fabs(jc.swing1Limit), 0.0f, 177.0f) * kDeg2Rad;
    const float swing2 = std::clamp(std::fabs(jc.swing2Limit), 0.0f, 177.0f) * kDeg2Rad;
    constraint->setLimit(swing2, swing1, 0.5f * (high - low) * kDeg2Rad);
    dynamics_->addConstraint(constraint.get(), false);
    j.constraint = std::move(constraint);
    j.a = a;
    j.b = b;
    a->joints.push_back(&j);
    b->joints.push_back(&j);
}

void PhysicsImpl::UpdateRagdolls() {
    ragdollsDirty_ = false;
    // Bodies joined by joints, directly or through a chain, form one ragdoll.
    // The working arrays and the ragdolls' lists are kept between calls: a knock-out regroups the
    // bodies without going to the heap once the level has had that many bodies and ragdolls.
    const size_t n = bodies_.size();
    std::vector<int>& parent = ragdollParent_;
    parent.resize(n);
    for (size_t i = 0; i < n; ++i) parent[i] = int(i);
    auto find = [&](int i) {
        while (parent[size_t(i)] != i) {
            parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
            i = parent[size_t(i)];
        }
        return i;
    };
    for (JointState* j : joints_) {
        BodyState* a = RegisteredBody(j->joint->Object());
        RigidBody* connected = j->joint->connectedBody.Get();
        BodyState* b = connected ? connected->state_.get() : nullptr;
        if (!a || !b || a == b) continue;
        const int ra = find(a->listIndex), rb = find(b->listIndex);
        if (ra != rb) parent[size_t(ra)] = rb;
    }
    std::vector<uint64_t>& minId = ragdollMinId_;
    minId.assign(n, ~0ull);
    std::vector<int>& size = ragdollSize_;
    size.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const int r = find(int(i));
        minId[size_t(r)] = std::min(minId[size_t(r)], bodies_[i]->id);
        ++size[size_t(r)];
    }
    for (std::vector<BodyState*>& bones : ragdolls_) {
        bones.clear();
        spareRagdolls_.push_back(std::move(bones));
    }
    ragdolls_.clear();
    std::vector<int>& group = ragdollGroup_;
    group.assign(n, -1);
    for (size_t i = 0; i < n; ++i) {
        BodyState& b = *bodies_[i];
        const int r = find(int(i));
        if (size[size_t(r)] > 1) {
            if (group[size_t(r)] < 0) {
                group[size_t(r)] = int(ragdolls_.size());
                if (spareRagdolls_.empty()) {
                    ragdolls_.emplace_back().reserve(kRagdollBones);
                } else {
                    ragdolls_.push_back(std::move(spareRagdolls_.back()));
                    spareRagdolls_.pop_back();
                }
            }
            ragdolls_[size_t(group[size_t(r)])].push_back(&b);
        }
        const int id = size[size_t(r)] > 1 ? int(minId[size_t(r)] & 0x3fffffffu) + 1 : 0;
        if (id == b.ragdoll) continue;
        b.ragdoll = id;
        ApplyBodyTuning(b);
        ReAdd(b.obj);
        for (ColliderState* s : b.triggers) ReAdd(s->obj);
        for (ColliderState* s : b.solids) RecheckPairs(*s);
        for (ColliderState* s : b.triggers) RecheckPairs(*s);
    }
}

// ---- The step -----------------------------------------------------------------------------------

void PhysicsImpl::Step(float dt) {
    if (!(dt > 0) || !std::isfinite(dt)) return;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    Flush();
    if (descendantsDirty_) RefreshDescendants();
    SyncQueued();
    Flush();

    // Velocities (and, for continuous bodies, poses) before the step: awake bodies only.
    const int64_t next = step_ + 1;
    auto snapshot = [&](BodyState* b) {
        if (b->preStep == next || b->kinematic) return;
        b->preStep = next;
        b->preVelocity = Gl(b->rb->getLinearVelocity());
        if (b->body->continuous_) {
            const btTransform& w = b->rb->getWorldTransform();
            b->preOrigin = Gl(w.getOrigin());
            b->preRotation = Gl(w.getRotation());
        }
    };
    for (BodyState* b : moved_) snapshot(b);
    for (BodyState* b : touched_) snapshot(b);
    moved_.clear();
    touched_.clear();
    woken_.clear();

    step_ = next;
    const Clock::time_point bulletStart = Clock::now();
    dynamics_->stepSimulation(dt, 0, dt);
    const Clock::time_point bulletEnd = Clock::now();

    WriteBack();
    SettleRagdolls(dt);
    SweepContinuousDynamics();
    ScanContacts();
    dynamics_->ReleasePredictive();
    for (ColliderState* s : wokenStatics_) {
        s->wakeQueued = false;
        if (s->obj.inWorld) s->own->forceActivationState(ISLAND_SLEEPING);
    }
    wokenStatics_.clear();
    DeliverEvents();
    layerSeconds_ += std::chrono::duration<double>((Clock::now() - bulletEnd) + (bulletStart - start)).count();
}

void PhysicsImpl::SettleRagdolls(float dt) {
    // Bullet lets a group of jointed bodies sleep only when every bone has stayed below the sleep
    // speeds for two seconds; a limb that keeps rocking against its joint limit and the ground
    // never does, though it goes nowhere. So each bone is also watched against the pose where it
    // last lay still, and once all bones of a ragdoll have kept to it for a while the ragdoll
    // sleeps as one. A hit wakes it as it wakes any sleeping body.
    const float maxDistance2 = PhysicsWorld::kRagdollRestDistance * PhysicsWorld::kRagdollRestDistance;
    const float minDot = std::cos(0.5f * PhysicsWorld::kRagdollRestDegrees * kDeg2Rad);
    for (const std::vector<BodyState*>& bones : ragdolls_) {
        bool moving = false, held = false;
        for (BodyState* b : bones) {
            if (b->kinematic || !b->obj.inWorld) held = true;
            else if (b->rb->isActive()) moving = true;
        }
        if (held || !moving) {
            // Animated, or already asleep: start afresh when it moves again.
            for (BodyState* b : bones) b->restSeconds = -1;
            continue;
        }
        float still = PhysicsWorld::kRagdollRestSeconds;
        for (BodyState* b : bones) {
            const btTransform& w = b->rb->getCenterOfMassTransform();
            const Vector3 origin = Gl(w.getOrigin());
            const Quaternion rotation = b->comStep == step_ ? b->comRotation : Gl(w.getRotation());
            const Vector3 d = origin - b->restOrigin;
            if (b->restSeconds < 0 || glm::dot(d, d) > maxDistance2 ||
                std::fabs(glm::dot(rotation, b->restRotation)) < minDot) {
                b->restOrigin = origin;
                b->restRotation = rotation;
                b->restSeconds = 0;
            } else {
                b->restSeconds += dt;
            }
            still = std::min(still, b->restSeconds);
        }
        if (still < PhysicsWorld::kRagdollRestSeconds) continue;
        for (BodyState* b : bones) {
            Sleep(*b);
            b->restSeconds = -1;
        }
    }
}

void PhysicsImpl::SyncQueued() {
    // Only transforms that changed (or have a move or teleport waiting) are looked at. Index
    // loop: a move written here queues its transform (and its children's) again.
    for (size_t i = 0; i < watchQueue_.size(); ++i) {
        TransformWatch& w = *watchQueue_[i];
        w.queued = false;
        for (size_t k = 0; k < w.bodies.size(); ++k) {
            BodyState& b = *w.bodies[k];
            if (b.kinematic) {
                SyncKinematic(b);
            } else {
                SyncDynamic(b);
            }
        }
        // After the bodies: triggers on a kinematic body follow where its move left it.
        for (size_t k = 0; k < w.movers.size(); ++k) SyncMover(*w.movers[k]);
    }
    watchQueue_.clear();
}

void PhysicsImpl::SyncKinematic(BodyState& b) {
    Transform& t = *b.transform;
    const bool moved = t.ChangeCount() != b.seenChange;
    if (!moved && !b.hasMovePos && !b.hasMoveRot) {
        b.teleport = false;
        return;
    }
    const btTransform from = b.rb->getWorldTransform();
    Vector3 pos;
    Quaternion rot;
    if (moved) {
        pos = t.Position();
        rot = t.Rotation();
        if (!InPhysicsRange(pos) || !IsFinite(rot)) {
            ReportBadPose(b);
            BodyPose(b, pos, rot);
        } else {
            b.reportedPose = false;
            if (t.LossyScale() != b.builtScale) RebuildBodyShapes(b);
        }
    } else {
        BodyPose(b, pos, rot);
    }
    const bool fromMove = b.hasMovePos || b.hasMoveRot;
    if (b.hasMovePos) pos = b.movePos;
    if (b.hasMoveRot) rot = b.moveRot;
    b.hasMovePos = b.hasMoveRot = false;
    btTransform to = ComOf(b, pos, rot);
    btTransform interp = from;
    bool clamped = false;
    if (b.teleport) {
        interp = to;  // no velocity out of a teleport
        b.teleport = false;
    } else if (b.body->continuous_) {
        SweepKinematic(b, from, to, interp, clamped);
    }
    b.rb->setInterpolationWorldTransform(interp);
    b.motion->pose = to;
    if (fromMove || clamped) {
        PivotOf(b, to, pos, rot);
        t.SetPositionAndRotation(pos, rot);
    }
    b.seenChange = t.ChangeCount();
}

void PhysicsImpl::SyncDynamic(BodyState& b) {
    Transform& t = *b.transform;
    const bool moved = t.ChangeCount() != b.seenChange;
    if (!moved && !b.hasMovePos && !b.hasMoveRot) return;  // our own write-back, mostly
    Vector3 pos;
    Quaternion rot;
    if (moved) {
        pos = t.Position();
        rot = t.Rotation();
        if (!InPhysicsRange(pos) || !IsFinite(rot)) {
            ReportBadPose(b);
            b.seenChange = t.ChangeCount();
            return;
        }
        // Scaled by game code: the colliders' sizes change with it.
        if (t.LossyScale() != b.builtScale) RebuildBodyShapes(b);
    } else {
        BodyPose(b, pos, rot);
    }
    const bool fromMove = b.hasMovePos || b.hasMoveRot;
    if (b.hasMovePos) pos = b.movePos;
    if (b.hasMoveRot) rot = b.moveRot;
    b.hasMovePos = b.hasMoveRot = false;
    Teleport(b, pos, rot, fromMove);
}

void PhysicsImpl::SyncMover(ColliderState& s) {
    Transform& t = *s.transform;
    if (t.ChangeCount() == s.seenChange) return;
    if (t.LossyScale() != s.builtScale) RescaleOwnShape(s);
    PlaceOwnObject(s);
    if (s.obj.kind == PhysObject::kStatic && s.obj.inWorld) {
        // A moved static collider is looked at against sleeping bodies in this step.
        s.own->forceActivationState(ACTIVE_TAG);
        if (!s.wakeQueued) {
            s.wakeQueued = true;
            wokenStatics_.push_back(&s);
        }
        RecheckPairs(s);
    }
}

void PhysicsImpl::WriteBack() {
    for (BodyState* b : moved_) {
        if (b->writtenStep == step_ || b->kinematic) continue;
        b->writtenStep = step_;
        if (b->lastActiveStep != step_ - 1) woken_.push_back(b);
        b->lastActiveStep = step_;
        // The rotation out of Bullet's matrix is kept for SettleRagdolls, which looks at it next.
        const btTransform& com = b->rb->getWorldTransform();
        b->comRotation = Gl(com.getRotation());
        b->comStep = step_;
        Vector3 pos;
        Quaternion rot;
        PivotFrom(*b, Gl(com.getOrigin()), b->comRotation, pos, rot);
        if (!std::isfinite(pos.x + pos.y + pos.z + rot.x + rot.y + rot.z + rot.w)) {
            b->comStep = -1;
            // Never let a broken pose out of the simulation: back to the object's pose, at rest.
            Log::Error("{}: physics produced a non-finite pose; the body is reset to its object's pose at rest",
                       ObjectPath(b->body->Object()));
            Transform& t = b->body->GetTransform();
            b->rb->setLinearVelocity(btVector3(0, 0, 0));
            b->rb->setAngularVelocity(btVector3(0, 0, 0));
            Teleport(*b, t.Position(), t.Rotation(), false);
            continue;
        }
        poseWrites_.push_back(PoseWrite{b, &b->body->GetTransform(), pos, rot});
    }
    // Bodies above others first (by depth, keeping the step's order among equals): a body written
    // after a body below it would carry that one off its pose, which would have to be written
    // again. Written this way, each body is written once, after every body above it.
    // A counting sort into buffers kept from step to step (depths are small; no allocation).
    int deepest = 0;
    for (const PoseWrite& w : poseWrites_) deepest = std::max(deepest, w.body->depth);
    depthStarts_.assign(size_t(deepest) + 2, 0);
    for (const PoseWrite& w : poseWrites_) ++depthStarts_[size_t(w.body->depth) + 1];
    for (size_t d = 1; d < depthStarts_.size(); ++d) depthStarts_[d] += depthStarts_[d - 1];
    sortedWrites_.resize(poseWrites_.size());
    for (const PoseWrite& w : poseWrites_) {
        sortedWrites_[size_t(depthStarts_[size_t(w.body->depth)]++)] = WorldPose{w.transform, w.position, w.rotation};
        w.body->posedStep = step_;
    }
    // In one batch: a bone is marked moved once, not once for every bone above it.
    Transform::SetPositionsAndRotations(sortedWrites_);
    poseWrites_.clear();
    // Dynamic bodies below a body that moved stay where physics has them.
    for (BodyState* b : moved_) {
        for (BodyState* d : b->bodyDescendants) {
            if (d->kinematic || !d->rb) continue;
            if (d->posedStep == step_) continue;  // written above, after the bodies above it
            Vector3 pos;
            Quaternion rot;
            BodyPose(*d, pos, rot);
            d->body->GetTransform().SetPositionAndRotation(pos, rot);
            d->seenChange = d->body->GetTransform().ChangeCount();
        }
    }
    for (BodyState* b : moved_) b->seenChange = b->body->GetTransform().ChangeCount();
}

// ---- Sweeps -------------------------------------------------------------------------------------

namespace {

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    SweepCallback(PhysicsImpl& impl, const PhysObject& self, ColliderState& sweeper,
                  std::vector<PhysicsImpl::SweepHit>& hits)
        : hits(hits), impl_(impl), self_(self), sweeper_(sweeper) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!(proxy->m_collisionFilterGroup & m_collisionFilterMask) ||
            !(m_collisionFilterGroup & proxy->m_collisionFilterMask)) {
            return false;
        }
        const PhysObject* o = impl_.ObjectOf(proxy);
        return o && o != &self_ && PhysicsImpl::PairAllowed(self_, *o);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
        if (PhysObject* o = impl_.ObjectOf(r.m_hitCollisionObject)) {
            hits.push_back({&sweeper_, o, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1, r.m_hitFraction});
        }
        return m_closestHitFraction;  // stays 1: every collider along the way is reported
    }
    std::vector<PhysicsImpl::SweepHit>& hits;

private:
    PhysicsImpl& impl_;
    const PhysObject& self_;
    ColliderState& sweeper_;
};

}  // namespace

void PhysicsImpl::SweepShape(ColliderState& sweeper, const PhysObject& self, const btTransform& from,
                             const btTransform& to) {
    SweepCallback cb(*this, self, sweeper, sweepHits_);  // appends to the world's reused list
    const int layer = LayerOf(self);
    cb.m_collisionFilterGroup = int(1u << unsigned(layer));
    cb.m_collisionFilterMask = int(world.Project().collisionMatrix[size_t(layer)]);
    btWorld_->convexSweepTest(static_cast<btConvexShape*>(sweeper.btShape.get()), from, to, cb, 0);
}

void PhysicsImpl::SweepKinematic(BodyState& b, const btTransform& from, btTransform& to, btTransform& interp,
                                 bool& clamped) {
    // A kinematic body moved far in one step sweeps from its last pose: the first dynamic body in
    // the way stops it there for this step (so it pushes that body), and every trigger it passes
    // through on the way reports the contact in this step.
    const btVector3 delta = to.getOrigin() - from.getOrigin();
    const float dist = delta.length();
    const float angle = from.getRotation().angleShortestPath(to.getRotation());
    if (b.sweepRadius <= 0 || (dist < 0.5f * b.sweepRadius && angle < 0.2f)) return;
    sweepHits_.clear();
    for (ColliderState* s : b.solids) {
        const btTransform child = b.ownShape && s->childIndex >= 0 ? Bt(s->childPos, s->childRot) : btTransform::getIdentity();
        SweepShape(*s, b.obj, from * child, to * child);
    }
    float first = 1;
    for (const SweepHit& h : sweepHits_) {
        if (h.object->kind == PhysObject::kBody && !h.object->owner->kinematic) first = std::min(first, h.fraction);
    }
    for (const SweepHit& h : sweepHits_) {
        if (h.object->kind == PhysObject::kTrigger && h.fraction <= first) {
            if (ColliderState* o = h.object->ColliderAt(h.child)) swept_.push_back({h.sweeper, o});
        }
    }
    btTransform end = to;
    if (first < 1) {
        const float t = dist > 0 ? std::max(0.0f, first - 0.002f / dist) : 0.0f;
        end.setOrigin(from.getOrigin().lerp(to.getOrigin(), t));
        end.setRotation(from.getRotation().slerp(to.getRotation(), t));
        // Bullet derives the body's velocity from the interpolation pose: keep the full move's.
        const btQuaternion turn = to.getRotation() * from.getRotation().inverse();
        interp.setOrigin(end.getOrigin() - delta);
        interp.setRotation(turn.inverse() * end.getRotation());
        clamped = true;
    }
    for (ColliderState* s : b.triggers) {
        sweepHits_.clear();
        const btTransform rel = from.inverse() * s->own->getWorldTransform();
        SweepShape(*s, s->obj, from * rel, end * rel);
        for (const SweepHit& h : sweepHits_) {
            if (ColliderState* o = h.object->ColliderAt(h.child)) swept_.push_back({s, o});
        }
    }
    sweepHits_.clear();
    to = end;
}

void PhysicsImpl::SweepContinuousDynamics() {
    // Bullet keeps fast continuous bodies out of solid colliders; triggers they fly through in
    // one step are found here.
    for (BodyState* b : moved_) {
        if (b->kinematic || !b->body->continuous_ || b->preStep != step_ || b->sweepRadius <= 0) continue;
        const btTransform from(Bt(b->preRotation), Bt(b->preOrigin));
        const btTransform& to = b->rb->getWorldTransform();
        if ((to.getOrigin() - from.getOrigin()).length() < 0.5f * b->sweepRadius) continue;
        sweepHits_.clear();
        for (ColliderState* s : b->solids) {
            const btTransform child = b->ownShape && s->childIndex >= 0 ? Bt(s->childPos, s->childRot) : btTransform::getIdentity();
            SweepShape(*s, b->obj, from * child, to * child);
        }
        for (const SweepHit& h : sweepHits_) {
            if (h.object->kind != PhysObject::kTrigger) continue;
            if (ColliderState* o = h.object->ColliderAt(h.child)) swept_.push_back({h.sweeper, o});
        }
        for (ColliderState* s : b->triggers) {
            sweepHits_.clear();
            const btTransform rel = from.inverse() * s->own->getWorldTransform();
            SweepShape(*s, s->obj, from * rel, to * rel);
            for (const SweepHit& h : sweepHits_) {
                if (ColliderState* o = h.object->ColliderAt(h.child)) swept_.push_back({s, o});
            }
        }
        sweepHits_.clear();
    }
}

void PhysicsImpl::ScanContacts() {
    BeginScan();
    // Every manifold with points whose pair was looked at in this step: that is, at least one
    // side awake (pairs of sleepers keep their old points and are handled as frozen).
    auto& predictive = dynamics_->Predictive();
    const int count = dispatcher_->getNumManifolds();
    btPersistentManifold* const* manifolds = dispatcher_->getInternalManifoldPointer();
    for (int i = 0; i < count; ++i) {
        // The manifolds are spread over Bullet's pool: ask early for the next ones' point count,
        // which sits by their public companion ids at the end of the object.
        if (i + 8 < count) __builtin_prefetch(&manifolds[i + 8]->m_companionIdA);
        const btPersistentManifold& m = *manifolds[i];
        if (m.getNumContacts() == 0) continue;
        if (!m.getBody0()->isActive() && !m.getBody1()->isActive()) continue;
        bool isPredictive = false;
        for (int k = 0; k < predictive.size() && !isPredictive; ++k) isPredictive = predictive[k] == &m;
        AddManifold(m, isPredictive);
    }
    AddSweptTouches();
    EndScan();
    PrepareContacts();
}

}  // namespace detail

// ---- PhysicsWorld -------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(World& world) : System(world), impl_(std::make_unique<detail::PhysicsImpl>(world)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::OnFixedStep(float fixedDt) { impl_->Step(fixedDt); }
void PhysicsWorld::OnWorldEnding() { impl_->ending = true; }

Vector3 PhysicsWorld::Gravity() const { return impl_->gravity; }

void PhysicsWorld::SetGravity(const Vector3& gravity) {
    if (!IsFinite(gravity)) {
        Log::Error("Physics: gravity ({}, {}, {}) is not finite; it stays as it was", gravity.x, gravity.y, gravity.z);
        return;
    }
    impl_->SetGravity(gravity);
}

bool PhysicsWorld::QueriesHitTriggers() const { return impl_->queriesHitTriggers; }
void PhysicsWorld::SetQueriesHitTriggers(bool hit) { impl_->queriesHitTriggers = hit; }

LayerMask PhysicsWorld::DefaultRaycastLayers() const {
    const int ignore = GetWorld().Project().NameToLayer("IgnoreRaycast");
    return ignore >= 0 ? LayerMask(~(1u << unsigned(ignore))) : LayerMask::All();
}

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                           LayerMask mask, QueryTriggerInteraction triggers) {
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

uint64_t PhysicsWorld::HashBodyState(uint64_t hash, const float* values, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &values[i], sizeof bits);
        for (int k = 0; k < 4; ++k) {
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

}  // namespace engine

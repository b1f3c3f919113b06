#pragma once
// Internal to src/engine/physics: our subclasses of Bullet's world, dispatcher, pair cache and
// solver, the body pool and the conversions between our math types and Bullet's.

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/assert.h"
#include "engine/core/math.h"
#include "engine/physics/internal/physics_detail.h"

namespace engine {
namespace detail {

/// Once per process, before the first world: fills Bullet's free lists for a busy level.
void WarmBulletBlocksOnce();

// The bones a ragdoll's list has room for before it grows (a character has about a dozen).
constexpr size_t kRagdollBones = 32;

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


inline btVector3 Bt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion Bt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline btTransform Bt(const Vector3& p, const Quaternion& q) { return btTransform(Bt(q), Bt(p)); }
inline Vector3 Gl(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline Quaternion Gl(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }

// Bullet's damping multiplies the velocity by (1 - d) per second; a drag of k per second decays
// it by e^-k per second.
inline float DragToDamping(float drag) { return drag > 0 ? 1.0f - std::exp(-drag) : 0.0f; }

/// Holds a body's pose for Bullet: kinematic bodies are read from it once per step, dynamic
/// bodies report through it which of them moved in the step (Bullet calls it for awake bodies only).
class MotionState : public btMotionState {
public:
    MotionState(PhysicsImpl& impl, BodyState& body) : impl_(impl), body_(body) { pose.setIdentity(); }
    void getWorldTransform(btTransform& t) const override { t = pose; }
    void setWorldTransform(const btTransform&) override { impl_.NoteMoved(body_); }
    btTransform pose;

    /// A kinematic body that touches nothing gets the velocities of its last move worked out
    /// only when something reads them (see DynamicsWorld::saveKinematicState): the move is kept
    /// here until then. Reading or changing the body's velocities or pose settles them first.
    void OweVelocity(const btTransform& from, btScalar step) {
        velocityFrom_ = from;
        velocityStep_ = step;
        velocityOwed_ = true;
    }
    /// The velocities Bullet would have given the body for its move, from the same poses.
    void SettleVelocity(btRigidBody& body) {
        if (!velocityOwed_) return;
        velocityOwed_ = false;
        btVector3 linear, angular;
        btTransformUtil::calculateVelocity(velocityFrom_, body.getWorldTransform(), velocityStep_, linear, angular);
        body.setLinearVelocity(linear);
        body.setAngularVelocity(angular);
        body.setInterpolationLinearVelocity(linear);
        body.setInterpolationAngularVelocity(angular);
    }

    /// Whether Bullet's damping and prediction of the body's motion before a step would give
    /// exactly what they gave last time: a sleeping body, still at rest (damping leaves a zero
    /// velocity as it is) with the same pose, velocities and step as then, and the predicted
    /// pose still in place.
    bool PredictionHolds(const btRigidBody& body, btScalar step) const {
        return predicted_ && body.getActivationState() == ISLAND_SLEEPING && step == predictedStep_ &&
               Same(body.getWorldTransform(), predictedFrom_) && Same(body.getInterpolationWorldTransform(), predictedTo_) &&
               Same(body.getLinearVelocity(), predictedLinear_) && Same(body.getAngularVelocity(), predictedAngular_);
    }
    /// Keeps what the prediction just made of a sleeping body at rest (see PredictionHolds).
    void NotePrediction(const btRigidBody& body, btScalar step) {
        const btVector3& v = body.getLinearVelocity();
        const btVector3& w = body.getAngularVelocity();
        predicted_ = body.getActivationState() == ISLAND_SLEEPING && v.x() == 0 && v.y() == 0 && v.z() == 0 &&
                     w.x() == 0 && w.y() == 0 && w.z() == 0;
        if (!predicted_) return;
        predictedStep_ = step;
        predictedFrom_ = body.getWorldTransform();
        predictedTo_ = body.getInterpolationWorldTransform();
        predictedLinear_ = v;
        predictedAngular_ = w;
    }

private:
    static bool Same(const btVector3& a, const btVector3& b) {
        return std::memcmp(a.m_floats, b.m_floats, 3 * sizeof(btScalar)) == 0;
    }
    static bool Same(const btTransform& a, const btTransform& b) {
        return Same(a.getOrigin(), b.getOrigin()) && Same(a.getBasis()[0], b.getBasis()[0]) &&
               Same(a.getBasis()[1], b.getBasis()[1]) && Same(a.getBasis()[2], b.getBasis()[2]);
    }
    PhysicsImpl& impl_;
    BodyState& body_;
    bool predicted_ = false;
    btScalar predictedStep_ = 0;
    btTransform predictedFrom_, predictedTo_;
    btVector3 predictedLinear_, predictedAngular_;
    btTransform velocityFrom_;
    btScalar velocityStep_ = 0;
    bool velocityOwed_ = false;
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
        setNearCallback(NearCallback);
    }
    /// Bullet's narrow phase for one pair, less its passes over pairs with a body that has no
    /// solid collider (an empty shape: an animated bone without a collider of its own, say).
    /// Such a pair never holds a contact point, and each pass over it changes nothing. Its first
    /// pass still runs, as it makes the pair's algorithm and manifold: the manifolds then come
    /// and go at the steps they always did, and the manifold list keeps its order.
    /// Pairs of two sleeping objects are left at once, as Bullet's pass leaves them (most pairs
    /// are ragdoll bones asleep on the ground).
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);

private:
    static bool IsEmpty(const btCollisionObject& object) {
        return object.getCollisionShape()->getShapeType() == EMPTY_SHAPE_PROXYTYPE;
    }
};

/// Hands the awake islands to the solver as Bullet's world does: each island's bodies, contacts
/// and joints, small islands gathered into one batch until it is big enough. An island's joints
/// are a run of the joint list sorted by island, and the islands come in the order of their
/// ids: the run is found by walking on from the last island's, where Bullet walks the list
/// from its start for every island (most joints, those of animated characters, belong to no
/// island and sort first). The solver is given exactly the same lists.
class IslandSolver : public btSimulationIslandManager::IslandCallback {
public:
    /// The island Bullet sorts a joint by: that of its first body in one.
    static int IslandOf(const btTypedConstraint* c) {
        const btCollisionObject& a = c->getRigidBodyA();
        return a.getIslandTag() >= 0 ? a.getIslandTag() : c->getRigidBodyB().getIslandTag();
    }

    /// Room for a busy level's batch, so that the first busy step does not grow the lists.
    void Reserve(int bodies, int manifolds, int joints) {
        bodies_.reserve(bodies);
        manifolds_.reserve(manifolds);
        joints_.reserve(joints);
    }
    /// `sorted` are the joints in Bullet's order, `islands` their islands.
    void Setup(btContactSolverInfo& info, btConstraintSolver& solver, btTypedConstraint** sorted, const int* islands,
               int count, btIDebugDraw* draw, btDispatcher& dispatcher) {
        info_ = &info;
        solver_ = &solver;
        sorted_ = sorted;
        islands_ = islands;
        count_ = count;
        draw_ = draw;
        dispatcher_ = &dispatcher;
        next_ = 0;
        bodies_.resize(0);
        manifolds_.resize(0);
        joints_.resize(0);
    }
    void processIsland(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds, int numManifolds,
                       int islandId) override;
    /// Solves the batch gathered so far (also when it is empty, as Bullet does).
    void Flush();

private:
    btContactSolverInfo* info_ = nullptr;
    btConstraintSolver* solver_ = nullptr;
    btTypedConstraint** sorted_ = nullptr;
    const int* islands_ = nullptr;
    int count_ = 0;
    btIDebugDraw* draw_ = nullptr;
    btDispatcher* dispatcher_ = nullptr;
    int next_ = 0;  // where the next island's joints are looked for
    btAlignedObjectArray<btCollisionObject*> bodies_;
    btAlignedObjectArray<btPersistentManifold*> manifolds_;
    btAlignedObjectArray<btTypedConstraint*> joints_;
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
        sweptBodies_.reserve(kReservedBodies);
        keyed_.reserve(kReservedJoints);
        sortedIslands_.reserve(kReservedJoints);
        islandsNow_.reserve(kReservedJoints);
        islandsSorted_.reserve(kReservedJoints);
        islands_.Reserve(kReservedBodies, kReservedPairs, kReservedJoints);
    }
    /// Bullet's: each awake kinematic body takes its pose for the step from its motion state
    /// and its velocities from the move. Most kinematic bodies here are animated bones without
    /// colliders of their own (living characters): they touch nothing, and within the step only
    /// a joint to a moving body could read their velocities (see solveConstraints). Theirs are
    /// worked out when read, with Bullet's own arithmetic on the same poses.
    void saveKinematicState(btScalar timeStep) override;
    /// Bullet's, with IslandSolver in place of its island callback. A joint between a body
    /// whose velocities are owed and a body that moves is solved with them: they are settled
    /// first.
    void solveConstraints(btContactSolverInfo& info) override;
    /// Bullet's: damps every dynamic body's velocities and predicts its pose for the step, the
    /// sleeping ones too. A sleeping body at rest whose inputs are those of its last prediction
    /// would get the same again: it keeps it.
    void predictUnconstraintMotion(btScalar timeStep) override;
    /// Bullet's: works out where each awake body would go in the step and sweeps the ones
    /// fast for their continuous-collision threshold. A body without such a threshold can never
    /// be swept, and where it would go is not needed: only its hit fraction is reset.
    void createPredictiveContacts(btScalar timeStep) override;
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

private:
    struct KeyedJoint {
        int island;
        int index;  // in m_constraints
    };
    std::vector<btRigidBody*> sweptBodies_;  // createPredictiveContacts' bodies with a threshold
    // solveConstraints' sort: the joints' islands in list order now and at the last sort, the
    // sort's outcome, and the islands in sorted order.
    btAlignedObjectArray<int> islandsNow_, islandsSorted_;
    btAlignedObjectArray<KeyedJoint> keyed_;
    btAlignedObjectArray<int> sortedIslands_;
    IslandSolver islands_;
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
    // The order is kept up to date as pairs come and go, rather than sorted again every step
    // (most steps add or remove none, or a few). Every change to the pair list goes through these
    // two: removing a proxy's pairs removes them one by one.
    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) override;
    void* removeOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1,
                                btDispatcher* dispatcher) override;
    using btHashedOverlappingPairCache::processAllOverlappingPairs;
    void processAllOverlappingPairs(btOverlapCallback* callback, btDispatcher* dispatcher,
                                    const btDispatcherInfo& info) override;

private:
    struct Entry {
        int uid0, uid1, index;
    };
    static Entry EntryOf(const btBroadphasePair& p, int index) {
        return Entry{p.m_pProxy0 ? p.m_pProxy0->m_uniqueId : -1, p.m_pProxy1 ? p.m_pProxy1->m_uniqueId : -1, index};
    }
    static bool Before(const Entry& a, const Entry& b) {
        return a.uid0 > b.uid0 || (a.uid0 == b.uid0 && a.uid1 > b.uid1);
    }
    // The entry of a listed pair; a miss is a broken order, rebuilt at the next walk.
    std::vector<Entry>::iterator Find(const Entry& e) {
        const auto it = std::lower_bound(order_.begin(), order_.end(), e, Before);
        const bool found = it != order_.end() && it->uid0 == e.uid0 && it->uid1 == e.uid1;
        ENGINE_ASSERT(found);
        if (found) return it;
        orderStale_ = true;
        return order_.end();
    }
    bool orderStale_ = false;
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

}  // namespace detail
}  // namespace engine

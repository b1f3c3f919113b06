// Bullet's memory: the free lists its small blocks are kept on, and the bodies' pool.

#include "engine/physics/internal/bullet_support.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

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
void WarmBulletBlocks(size_t bytes, int count) {
    std::vector<void*> blocks(static_cast<size_t>(count));
    for (void*& b : blocks) b = btAlignedAlloc(bytes, 16);
    for (void* b : blocks) btAlignedFree(b);
}

}  // namespace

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

void PooledBodyDelete::operator()(btRigidBody* body) const {
    body->~btRigidBody();
    pool->Give(body);
}

void Dispatcher::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (!a->isActive() && !b->isActive()) return;
    if (pair.m_algorithm && (IsEmpty(*a) || IsEmpty(*b))) return;
    defaultNearCallback(pair, dispatcher, info);
}

void IslandSolver::processIsland(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                                 int numManifolds, int islandId) {
    if (islandId < 0) {
        // Islands not split: everything in one go.
        solver_->solveGroup(bodies, numBodies, manifolds, numManifolds, sorted_, count_, *info_, draw_, dispatcher_);
        return;
    }
    // An island at or before the last one's id would be looked for from the start.
    if (next_ > 0 && islands_[next_ - 1] >= islandId) next_ = 0;
    while (next_ < count_ && islands_[next_] < islandId) ++next_;
    const int first = next_;
    while (next_ < count_ && islands_[next_] == islandId) ++next_;
    const int joints = next_ - first;
    btTypedConstraint** start = joints > 0 ? sorted_ + first : nullptr;
    if (info_->m_minimumSolverBatchSize <= 1) {
        solver_->solveGroup(bodies, numBodies, manifolds, numManifolds, start, joints, *info_, draw_, dispatcher_);
        return;
    }
    for (int i = 0; i < numBodies; ++i) bodies_.push_back(bodies[i]);
    for (int i = 0; i < numManifolds; ++i) manifolds_.push_back(manifolds[i]);
    for (int i = 0; i < joints; ++i) joints_.push_back(start[i]);
    if (joints_.size() + manifolds_.size() > info_->m_minimumSolverBatchSize) Flush();
}

void IslandSolver::Flush() {
    solver_->solveGroup(bodies_.size() ? &bodies_[0] : nullptr, bodies_.size(),
                        manifolds_.size() ? &manifolds_[0] : nullptr, manifolds_.size(),
                        joints_.size() ? &joints_[0] : nullptr, joints_.size(), *info_, draw_, dispatcher_);
    bodies_.resize(0);
    manifolds_.resize(0);
    joints_.resize(0);
}

void DynamicsWorld::saveKinematicState(btScalar timeStep) {
    if (timeStep == btScalar(0)) return;  // Bullet's leaves everything as it is then
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btRigidBody* body = btRigidBody::upcast(m_collisionObjects[i]);
        if (!body || body->getActivationState() == ISLAND_SLEEPING || !body->isKinematicObject()) continue;
        auto* motion = static_cast<MotionState*>(body->getMotionState());
        if (!motion || body->getActivationState() != DISABLE_DEACTIVATION ||
            body->getCollisionShape()->getShapeType() != EMPTY_SHAPE_PROXYTYPE) {
            if (motion) motion->SettleVelocity(*body);
            body->saveKinematicState(timeStep);
            continue;
        }
        motion->OweVelocity(body->getInterpolationWorldTransform(), timeStep);
        body->setWorldTransform(motion->pose);
        body->setInterpolationWorldTransform(motion->pose);
    }
}

void DynamicsWorld::solveConstraints(btContactSolverInfo& info) {
    // Bullet's sort of the joints by island. Its quicksort moves the joints by their
    // islands alone, so it is run on (island, place in the list) and its outcome is used
    // again while the joints' islands, in list order, stay the same (most steps).
    const int count = m_constraints.size();
    islandsNow_.resize(count);
    for (int i = 0; i < count; ++i) {
        btTypedConstraint* joint = m_constraints[i];
        islandsNow_[i] = IslandSolver::IslandOf(joint);
        btRigidBody& a = joint->getRigidBodyA();
        btRigidBody& b = joint->getRigidBodyB();
        if (a.isStaticOrKinematicObject() && b.isStaticOrKinematicObject()) continue;
        for (btRigidBody* body : {&a, &b}) {
            if (auto* motion = static_cast<MotionState*>(body->getMotionState())) motion->SettleVelocity(*body);
        }
    }
    if (count != islandsSorted_.size() ||
        (count > 0 && std::memcmp(&islandsNow_[0], &islandsSorted_[0], size_t(count) * sizeof(int)) != 0)) {
        keyed_.resize(count);
        for (int i = 0; i < count; ++i) keyed_[i] = KeyedJoint{islandsNow_[i], i};
        keyed_.quickSort([](const KeyedJoint& a, const KeyedJoint& b) { return a.island < b.island; });
        islandsSorted_ = islandsNow_;
    }
    m_sortedConstraints.resize(count);
    sortedIslands_.resize(count);
    for (int i = 0; i < count; ++i) {
        m_sortedConstraints[i] = m_constraints[keyed_[i].index];
        sortedIslands_[i] = keyed_[i].island;
    }
    btTypedConstraint** sorted = count ? &m_sortedConstraints[0] : nullptr;
    islands_.Setup(info, *m_constraintSolver, sorted, count ? &sortedIslands_[0] : nullptr, count, m_debugDrawer,
                   *m_dispatcher1);
    m_constraintSolver->prepareSolve(getNumCollisionObjects(), m_dispatcher1->getNumManifolds());
    m_islandManager->buildAndProcessIslands(m_dispatcher1, this, &islands_);
    islands_.Flush();
    m_constraintSolver->allSolved(info, m_debugDrawer);
}

void DynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->isStaticOrKinematicObject()) continue;
        auto* motion = static_cast<MotionState*>(body->getMotionState());
        if (motion && motion->PredictionHolds(*body, timeStep)) continue;
        body->applyDamping(timeStep);
        body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
        if (motion) motion->NotePrediction(*body, timeStep);
    }
}

void DynamicsWorld::createPredictiveContacts(btScalar timeStep) {
    releasePredictiveContacts();
    sweptBodies_.clear();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (getDispatchInfo().m_useContinuous && body->getCcdSquareMotionThreshold() != btScalar(0)) {
            sweptBodies_.push_back(body);
        } else {
            body->setHitFraction(1.f);
        }
    }
    if (!sweptBodies_.empty())
        createPredictiveContactsInternal(sweptBodies_.data(), int(sweptBodies_.size()), timeStep);
}

btBroadphasePair* PairCache::addOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) {
    const int before = getNumOverlappingPairs();
    btBroadphasePair* pair = btHashedOverlappingPairCache::addOverlappingPair(proxy0, proxy1);
    if (pair && getNumOverlappingPairs() == before + 1 && int(order_.size()) == before) {
        // A new pair goes at the end of the list.
        const Entry e = EntryOf(*pair, before);
        order_.insert(std::upper_bound(order_.begin(), order_.end(), e, Before), e);
    } else if (getNumOverlappingPairs() != before) {
        orderStale_ = true;
    }
    return pair;
}

void* PairCache::removeOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1, btDispatcher* dispatcher) {
    btBroadphasePairArray& pairs = getOverlappingPairArray();
    const int before = pairs.size();
    const btBroadphasePair* found = findPair(proxy0, proxy1);
    const int index = found ? int(found - &pairs[0]) : -1;
    const Entry removed = found ? EntryOf(*found, index) : Entry{};
    const Entry moved = found ? EntryOf(pairs[before - 1], before - 1) : Entry{};
    void* data = btHashedOverlappingPairCache::removeOverlappingPair(proxy0, proxy1, dispatcher);
    if (pairs.size() == before) return data;
    if (!found || pairs.size() != before - 1 || int(order_.size()) != before) {
        orderStale_ = true;
        return data;
    }
    // The last pair of the list takes the removed one's place.
    const auto gone = Find(removed);
    if (gone == order_.end()) return data;
    order_.erase(gone);
    if (index != before - 1) {
        const auto shifted = Find(moved);
        if (shifted != order_.end()) shifted->index = index;
    }
    return data;
}

void PairCache::processAllOverlappingPairs(btOverlapCallback* callback, btDispatcher* dispatcher,
                                           const btDispatcherInfo& info) {
    if (!info.m_deterministicOverlappingPairs) {
        btHashedOverlappingPairCache::processAllOverlappingPairs(callback, dispatcher, info);
        return;
    }
    btBroadphasePairArray& pairs = getOverlappingPairArray();
    if (orderStale_ || int(order_.size()) != pairs.size()) {
        order_.clear();
        for (int i = 0; i < pairs.size(); ++i) order_.push_back(EntryOf(pairs[i], i));
        std::sort(order_.begin(), order_.end(), Before);
        orderStale_ = false;
    }
    // A callback asking for its pair's removal gets it after the walk, so that the indices
    // stay valid (the dispatcher's never asks).
    removals_.clear();
    for (const Entry& e : order_) {
        btBroadphasePair& pair = pairs[e.index];
        ENGINE_ASSERT(pair.m_pProxy0 && pair.m_pProxy0->m_uniqueId == e.uid0 && pair.m_pProxy1 &&
                      pair.m_pProxy1->m_uniqueId == e.uid1);
        if (callback->processOverlap(pair)) removals_.emplace_back(pair.m_pProxy0, pair.m_pProxy1);
    }
    for (const auto& r : removals_) removeOverlappingPair(r.first, r.second, dispatcher);
}

}  // namespace detail
}  // namespace engine

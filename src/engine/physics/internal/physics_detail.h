#pragma once
// Internal to src/engine/physics: the bookkeeping behind the physics components and the
// PhysicsWorld system. Nothing outside this folder includes it. Bullet types appear here only as
// forward declarations; the .cpp files that use them include Bullet.

#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/block_pool.h"
#include "engine/core/layer_mask.h"
#include "engine/core/math.h"
#include "engine/physics/closest_point.h"
#include "engine/physics/collision.h"
#include "engine/scene/ref.h"
#include "engine/scene/transform.h"

class btCollisionObject;
class btRigidBody;
class btCollisionShape;
class btTypedConstraint;
class btDefaultCollisionConfiguration;
class btBroadphaseInterface;
class btSequentialImpulseConstraintSolver;
struct btBroadphaseProxy;
class btPersistentManifold;
class btCollisionAlgorithm;
class btDiscreteDynamicsWorld;
class btTransform;
struct btDbvtNode;

namespace engine {

class World;
class Collider;
class RigidBody;
class CharacterJoint;
class SceneObject;
class Transform;
struct ProjectSettings;

// Finite values beyond these still overflow Bullet's float arithmetic (NaN velocities, bodies
// that fall through the ground or freeze): they are clamped or refused before Bullet sees them.
inline constexpr float kMaxColliderSize = 1.0e4f;  // units along any axis, scale included
inline constexpr float kMaxBodyMass = 1.0e6f;
inline constexpr float kMaxCoordinate = 1.0e6f;    // units from the origin: poses and collider centres
/// True when `v` is finite and within kMaxCoordinate on every axis.
inline bool InPhysicsRange(const Vector3& v) {
    return std::fabs(v.x) <= kMaxCoordinate && std::fabs(v.y) <= kMaxCoordinate && std::fabs(v.z) <= kMaxCoordinate;
}

namespace detail {

struct BodyState;
struct ColliderState;
struct JointState;
class MotionState;
class BodyPool;
class PhysicsImpl;

/// Gives a pooled Bullet body back to its pool.
struct PooledBodyDelete {
    BodyPool* pool = nullptr;
    void operator()(btRigidBody* body) const;
};
class Dispatcher;
class DynamicsWorld;
class PairCache;
class PairFilter;

/// A touching pair is keyed by the two colliders' instance ids, lower first: stable across
/// runs and never reused.
struct PairKey {
    uint64_t a = 0;
    uint64_t b = 0;
    friend bool operator==(const PairKey& x, const PairKey& y) { return x.a == y.a && x.b == y.b; }
    friend bool operator<(const PairKey& x, const PairKey& y) { return x.a < y.a || (x.a == y.a && x.b < y.b); }
};

/// One collision object we own in Bullet: a body, a trigger, or a static collider.
struct PhysObject {
    enum Kind : uint8_t { kStatic, kTrigger, kBody };
    Kind kind = kStatic;
    BodyState* owner = nullptr;         // kBody: itself; kTrigger: the attached body (or null)
    ColliderState* collider = nullptr;  // kStatic and kTrigger: their collider
    btCollisionObject* object = nullptr;
    int slot = -1;                      // Bullet user index: our handle to this record
    bool inWorld = false;
    bool pendingAdd = false;            // queued to enter Bullet's world at the next flush
    bool wakeOnAdd = false;             // static re-added: active for one step so its pairs are re-checked
    /// The collider behind a contact on child `index` of this object's shape.
    ColliderState* ColliderAt(int index) const;
};

/// Everything the step learned about one touching pair: collected before any callback runs, so
/// handlers may change the world while later events are still delivered.
struct ContactAccum {
    ContactAccum() {}  // the points are written as they are found: no need to clear them
    struct Point {
        Vector3 point;
        Vector3 normalOnA;  // from B towards A
        float separation;
    };
    static constexpr int kMaxPoints = 4;
    PairKey key;
    Collider* a = nullptr;  // the collider with the lower id
    Collider* b = nullptr;
    ColliderState* sa = nullptr;  // valid while the colliders' epochs are unchanged
    ColliderState* sb = nullptr;
    uint32_t epochA = 0;          // the colliders' epochs when the step saw the pair
    uint32_t epochB = 0;
    bool trigger = false;
    bool enter = false;           // first step of the contact (else a stay)
    bool listenA = false;         // someone hears side A's callback (decided before delivery)
    bool listenB = false;
    // The step's manifolds of this pair, read (points, impulse) only when a listener needs them
    // and only before any handler runs; cleared before delivery.
    static constexpr int kMaxManifolds = 2;
    const btPersistentManifold* manifolds[kMaxManifolds];
    bool predictive[kMaxManifolds];
    bool aIsBody0[kMaxManifolds];
    int manifoldCount = 0;
    Vector3 impulseOnA{0.0f};
    Vector3 relativeVelocityA{0.0f};  // A's velocity minus B's, before the step
    int pointCount = 0;
    int firstPoint = 0;               // in PhysicsImpl::points_
    const Point* points = nullptr;    // set once the step's points are all gathered
};

/// The physics on one transform: the transform tells it when it moves, so that no body or
/// collider is polled. One per transform carrying bodies or static and trigger colliders.
struct TransformWatch final : TransformListener {
    void OnTransformChanged(Transform&) override;
    // What the write-back's marks read comes first (WritesBack).
    PhysicsImpl* impl = nullptr;
    // Step whose write-back wrote the pose of the watch's only body, on a transform without
    // movers: the write-back's marks need no look and read nothing else.
    int64_t soleBodyWrittenStep = -1;
    std::vector<ColliderState*> movers;  // static and trigger colliders with objects of their own
    std::vector<BodyState*> bodies;
    Transform* transform = nullptr;
    int index = -1;                      // in PhysicsImpl::watches_
    bool queued = false;                 // in PhysicsImpl::watchQueue_
};

/// Which contact callbacks some component of an object may handle, and the version of the
/// object's component list it was worked out from.
struct ListenerCache {
    uint64_t version = ~0ull;
    unsigned handles = ~0u;
};

// Colliders and bodies enter and leave physics while a level plays (a knock-out brings a whole
// ragdoll's bones in): their records and lists come from the block pool.

struct ColliderState {
    ~ColliderState();
    static void* operator new(size_t bytes) { return PoolAlloc(bytes); }
    static void operator delete(void* p, size_t bytes) { PoolFree(p, bytes); }
    PhysicsImpl* impl = nullptr;
    Collider* collider = nullptr;
    uint64_t id = 0;                  // the collider's instance id
    uint32_t epoch = 0;               // the collider's epoch while this state exists
    SceneObject* object = nullptr;    // the collider's object
    Transform* transform = nullptr;   // its transform
    // What the step's scan of contacts reads of a collider in a contact comes next, together.
    BodyState* owner = nullptr;       // attached body (solid colliders move with it)
    int64_t listenStep = -1;          // step `listen` was worked out for
    ListenerCache listeners;          // of the collider's object
    unsigned listen = 0;              // contact callbacks its object or its body's object may handle
    bool trigger = false;             // as built
    ColliderShape shape;              // world-unit shape the Bullet shape was built from
    Vector3 builtScale{1.0f};
    std::unique_ptr<btCollisionShape> btShape;
    int childIndex = -1;              // solid colliders of a body: index in the body's shape
    Vector3 childPos{0.0f};           // pose in the body's centre-of-mass frame
    Quaternion childRot{1.0f, 0.0f, 0.0f, 0.0f};
    // Static colliders and triggers have a collision object of their own that follows the transform.
    std::unique_ptr<btCollisionObject> own;
    PhysObject obj;
    TransformWatch* watch = nullptr;  // static colliders and triggers: their transform's
    uint64_t seenChange = ~0ull;      // transform change count when last synced
    bool wakeQueued = false;          // static object active for the next step only
    bool reportedPose = false;        // logged a non-finite transform
    ColliderShape baseShape;          // dims the Bullet shape was constructed with (movers rescale it)
    bool reportedLayer = false;       // warned about a layer differing from its body's
    PooledVector<PairKey> pairs;      // pair-table entries this collider takes part in
};

struct BodyState {
    ~BodyState();
    /// Works out velocities the step left owed (see MotionState): call before reading or
    /// changing the Bullet body's velocities or pose.
    void SettleVelocity() const;
    static void* operator new(size_t bytes) { return PoolAlloc(bytes); }
    static void operator delete(void* p, size_t bytes) { PoolFree(p, bytes); }
    PhysicsImpl* impl = nullptr;
    RigidBody* body = nullptr;
    uint64_t id = 0;
    std::unique_ptr<MotionState> motion;
    std::unique_ptr<btRigidBody, PooledBodyDelete> rb;
    // What every step reads and writes of a moving body (the snapshot, the write-back, the
    // ragdolls' settling) comes next, together: a step goes through thousands of these records,
    // which do not all stay in the cache, and each line of them read costs.
    Transform* transform = nullptr;              // its transform
    int64_t writtenStep = -1;
    int64_t posedStep = -1;                      // last step WriteBack wrote its pose
    int64_t coveredStep = -1;                    // last step WriteBack found nothing to write below it
    int64_t comStep = -1;                        // (WriteBack's, read again by SettleRagdolls)
    int64_t lastActiveStep = -1;                 // last step the body was awake
    Quaternion comRotation{1.0f, 0.0f, 0.0f, 0.0f};  // Bullet's rotation of it at the end of step comStep
    Vector3 offsetPos{0.0f};                     // centre-of-mass frame in the object's frame (world units)
    int depth = 0;                               // transforms above this body's (with the descendants)
    bool kinematic = false;
    bool hasMovePos = false;
    bool hasMoveRot = false;
    bool teleport = true;                        // kinematic: the next pose change carries no velocity
    float restSeconds = -1;                      // how long it has stayed there; below 0: not anchored
    Quaternion offsetRot{1.0f, 0.0f, 0.0f, 0.0f};
    TransformWatch* watch = nullptr;             // its transform's
    uint64_t seenChange = ~0ull;                 // transform change count when last synced
    int64_t preStep = -1;                        // step the two fields below belong to
    Vector3 preVelocity{0.0f};
    float sweepRadius = 0;                       // smallest inner radius of its colliders
    std::vector<BodyState*> bodyDescendants;     // bodies below this one in the hierarchy
    Vector3 restOrigin{0.0f};                    // ragdoll bone: centre of mass where it last lay still
    Quaternion restRotation{1.0f, 0.0f, 0.0f, 0.0f};
    PhysObject obj;                              // and what the scan of contacts reads of a body
    PooledVector<ColliderState*> solids;         // child order of the body's shape
    SceneObject* object = nullptr;               // the body's object
    ListenerCache listeners;                     // of the body's object
    std::unique_ptr<btCollisionShape> ownShape;  // compound or empty; null when one collider's shape is used
    PooledVector<ColliderState*> triggers;       // triggers attached to this body
    std::vector<JointState*> joints;
    Vector3 builtScale{1.0f};
    int listIndex = -1;                          // in PhysicsImpl::bodies_
    Vector3 movePos{0.0f};
    Quaternion moveRot{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 preOrigin{0.0f};                     // centre of mass before the step (continuous bodies)
    Quaternion preRotation{1.0f, 0.0f, 0.0f, 0.0f};
    int ragdoll = 0;                             // bodies sharing a non-zero ragdoll id never collide
    int64_t touchedStep = -1;
    bool startAsleep = false;                    // Sleep() before the body entered Bullet's world
    bool reportedPose = false;                   // logged a non-finite transform
    float ccdRadius = 0;                         // inner radius of its single convex shape (0: none)
};

struct JointState {
    ~JointState();
    CharacterJoint* joint = nullptr;
    BodyState* a = nullptr;
    BodyState* b = nullptr;
    std::unique_ptr<btTypedConstraint> constraint;
    int listIndex = -1;
    bool reported = false;  // the missing-body message was logged
    bool pending = false;   // in PhysicsImpl::pendingJoints_
    // The joint frame in each body's object frame (basis rows, then origin), taken once from the
    // poses at the first build: rebuilding a body later does not move the rest pose.
    bool framed = false;
    uint64_t framedWith = 0;  // the connected body's id the frames were taken with
    float frameInA[12];
    float frameInB[12];
};

/// Open-addressing table of touching pairs. Grows to the largest number of pairs seen and never
/// allocates after that.
class PairTable {
public:
    struct Entry {
        PairKey key;
        Collider* a = nullptr;
        Collider* b = nullptr;
        ColliderState* sa = nullptr;
        ColliderState* sb = nullptr;
        int64_t lastSeen = -1;  // last step the pair touched (or was carried over)
        int64_t accumStep = -1;
        int accum = -1;         // index into the step's ContactAccum list when accumStep is current
        bool trigger = false;
        bool frozen = false;    // both sides asleep: no events until one wakes
        bool deliveredA = false;  // Enter reached side A (so it is owed an Exit)
        bool deliveredB = false;
        bool used = false;
    };
    Entry* Find(const PairKey& key);
    /// The entry for `key`, created (unused fields reset) when absent; `created` tells which.
    Entry& Insert(const PairKey& key, bool& created);
    void Erase(const PairKey& key);
    int Size() const { return count_; }
    /// Makes room for `pairs` pairs before the table next grows (call while it is empty).
    void Reserve(size_t pairs);
    std::vector<Entry>& Slots() { return slots_; }

private:
    size_t Hash(const PairKey& key) const;
    void Grow();
    std::vector<Entry> slots_;
    int count_ = 0;
};

/// The physics world's state and the Bullet objects. Owned by PhysicsWorld.
class PhysicsImpl {
public:
    explicit PhysicsImpl(World& world);
    ~PhysicsImpl();
    PhysicsImpl(const PhysicsImpl&) = delete;
    PhysicsImpl& operator=(const PhysicsImpl&) = delete;

    // ---- Components joining and leaving ----
    void AddBody(RigidBody& body);
    void RemoveBody(RigidBody& body);
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    /// Shape, trigger flag or hierarchy changed: rebuilds the collider, keeping its contacts.
    void RebuildCollider(Collider& collider);
    void ColliderLayerChanged(Collider& collider);
    void BodyLayerChanged(RigidBody& body);
    void BodyHierarchyChanged(RigidBody& body);
    void AddJoint(CharacterJoint& joint);
    void RemoveJoint(CharacterJoint& joint);

    // ---- Body state changes ----
    void SetKinematic(BodyState& body, bool kinematic);
    void ApplyBodyTuning(BodyState& body);
    void SetGravity(const Vector3& g);
    void Sleep(BodyState& body);
    /// Places the body's object (pivot) at a pose now, keeping its velocity.
    void Teleport(BodyState& body, const Vector3& position, const Quaternion& rotation) {
        Teleport(body, position, rotation, true);
    }
    /// Pivot pose of a body as physics has it.
    void BodyPose(const BodyState& body, Vector3& position, Quaternion& rotation) const;
    /// The body was touched by game code (forces, velocities): note its pre-step state.
    void Touch(BodyState& body);
    /// World pose of a collider's shape as physics has it.
    void ShapePose(const ColliderState& collider, Vector3& centre, Quaternion& rotation) const;
    /// The same with the rotation as the shape's axes (exactly Bullet's basis).
    void ShapeFrame(const ColliderState& collider, Vector3& centre, glm::mat3& axes) const;
    /// Closest point of a body's solid colliders to `point`; false when it has none.
    bool ClosestPointOnBody(const BodyState& body, const Vector3& point, Vector3& closest) const;

    /// Enters queued objects and joints into Bullet's world (before a step or a query).
    void Flush();
    /// True while a step's contacts are being delivered: colliders and bodies switched off then
    /// leave physics once the delivery is over.
    bool Delivering() const { return delivering_; }
    /// The world is being torn down: no more contact callbacks.
    void EndWorld() {
        ending = true;
        heldExits_.clear();
    }

    // ---- The step ----
    void Step(float dt);
    int64_t StepCount() const { return step_; }
    /// Seconds the steps spent outside Bullet's own step (syncing, contacts, callbacks), summed.
    double LayerSeconds() const { return layerSeconds_; }

    // ---- Queries ----
    bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                 LayerMask mask, bool hitTriggers);
    int OverlapSphere(const Vector3& centre, float radius, std::span<Collider*> results, LayerMask mask,
                      bool hitTriggers);

    uint64_t StateHash() const;
    int NonFiniteBodies() const;
    /// Bullet's world, for the benchmarks that step a bare copy of the same bodies beside ours.
    btDiscreteDynamicsWorld& BulletWorld() const { return *btWorld_; }
    int BodyCount() const { return int(bodies_.size()); }
    int ColliderCount() const { return colliderCount_; }
    int ContactPairCount() const { return pairs_.Size(); }

    // ---- Used by the Bullet callbacks ----
    PhysObject* ObjectOf(const btBroadphaseProxy* proxy) const;
    PhysObject* ObjectOf(const btCollisionObject* object) const;
    /// Contact rules beyond the layer matrix: same body, same ragdoll, trigger needs a body,
    /// collision needs a dynamic body.
    static bool PairAllowed(const PhysObject& a, const PhysObject& b);
    /// PairAllowed plus the layer matrix.
    bool FilterAllows(const PhysObject& a, const PhysObject& b) const;
    void NoteMoved(BodyState& body) { moved_.push_back(&body); }
    /// Something on this transform is to be looked at before the next step (it moved, or a
    /// MovePosition or teleport waits).
    void Queue(TransformWatch& watch);
    void QueueSync(BodyState& body) { Queue(*body.watch); }
    /// Whether `watch` is told of the step's write-back of poses to bodies that are all on it.
    bool WritesBack(const TransformWatch& watch) const;

    /// A collider met by a sweep.
    struct SweepHit {
        ColliderState* sweeper;
        PhysObject* object;
        int child;
        float fraction;
    };

    World& world;
    bool queriesHitTriggers = true;
    bool ending = false;  // the world is being torn down: no more contact callbacks
    Vector3 gravity{0.0f, -9.81f, 0.0f};

private:
    struct SweptTouch {
        ColliderState* a;
        ColliderState* b;
    };
    struct OverlapHit {
        float d2;
        int slot;   // Bullet object's user index
        int child;  // compound child, or -1
        ColliderState* collider;
    };
    struct Event {
        enum Type : uint8_t { kExit, kEnter, kStay };
        PairKey key;
        Type type;
        bool trigger;
        bool deliveredA;
        bool deliveredB;
        Collider* a;
        Collider* b;
        int accum;  // -1 for exits
        SceneObject* bodyA = nullptr;  // the colliders' bodies' objects when the contact ended
        SceneObject* bodyB = nullptr;
    };
    /// The end of a contact whose collider was switched off during a delivery: heard with the
    /// next delivery. Weak references, as either side may be destroyed in between.
    struct HeldExit {
        Ref<Collider> a;
        Ref<Collider> b;
        Ref<SceneObject> bodyA;
        Ref<SceneObject> bodyB;
        bool trigger;
        bool deliveredA;
        bool deliveredB;
    };
    /// A collider or body switched off while contacts were being delivered.
    struct Deferred {
        Collider* collider;
        RigidBody* body;
    };


    // Bullet objects, destroyed in reverse order (the dynamics world first, the body pool last).
    std::unique_ptr<BodyPool> bodyPool_;
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<Dispatcher> dispatcher_;
    std::unique_ptr<PairCache> pairCache_;  // the broad phase's, which it does not own
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<PairFilter> filter_;
    std::unique_ptr<DynamicsWorld> dynamics_;
    btDiscreteDynamicsWorld* btWorld_ = nullptr;  // dynamics_ as its Bullet base, for files without our subclasses

    // Registration
    int AllocSlot(PhysObject& object);
    void FreeSlot(PhysObject& object);
    int LayerOf(const PhysObject& object) const;
    void AddToWorld(PhysObject& object);
    void RemoveFromWorld(PhysObject& object);
    void ReAdd(PhysObject& object);
    BodyState* FindOwner(const Collider& collider) const;
    void BuildShape(ColliderState& state);
    void AttachCollider(ColliderState& state, BodyState* owner);
    void DetachCollider(ColliderState& state);
    void RebuildBody(BodyState& body);
    void AdoptColliders(BodyState& body);
    void ReleaseColliders(BodyState& body);
    void PlaceOwnObject(ColliderState& state);
    void RescaleOwnShape(ColliderState& state);
    void RebuildBodyShapes(BodyState& body);
    TransformWatch& WatchOf(Transform& transform);
    void Unwatch(TransformWatch& watch);
    void ReleaseMover(ColliderState& collider);
    void BuildJoint(JointState& joint);
    void DropJoint(JointState& joint);
    void DropBodyJoints(BodyState& body);
    void UpdateRagdolls();
    /// Puts each ragdoll whose bones have all lain still for a while to sleep as one.
    void SettleRagdolls(float dt);
    void RefreshDescendants();
    BodyState* RegisteredBody(const SceneObject& object) const;
    void CheckLayers(BodyState& body);

    // Step parts
    void SyncQueued();
    void SyncKinematic(BodyState& body);
    void SyncDynamic(BodyState& body);
    void SyncMover(ColliderState& collider);
    void SweepKinematic(BodyState& body, const btTransform& from, btTransform& to, btTransform& interp,
                        bool& clamped);
    void SweepShape(ColliderState& sweeper, const PhysObject& self, const btTransform& from, const btTransform& to);
    void SweepContinuousDynamics();
    btTransform ComOf(const BodyState& body, const Vector3& position, const Quaternion& rotation) const;
    void PivotOf(const BodyState& body, const btTransform& com, Vector3& position, Quaternion& rotation) const;
    /// The same from the centre of mass's origin and rotation.
    static void PivotFrom(const BodyState& body, const Vector3& comOrigin, const Quaternion& comRotation,
                          Vector3& position, Quaternion& rotation);
    void WriteBack();
    void Teleport(BodyState& body, const Vector3& position, const Quaternion& rotation, bool writeTransform);
    void ReportBadPose(BodyState& body);

    // Contacts (physics_contacts.cpp)
    void ScanContacts();
    void BeginScan();
    void AddManifold(const btPersistentManifold& manifold, bool predictive);
    void AddSweptTouches();
    void EndScan();
    void PrepareContacts();
    int AccumFor(ColliderState& ca, ColliderState& cb);
    void DeliverEvents();
    void RecheckPairs(ColliderState& collider);
    void UnfreezeInto(ColliderState& collider, std::vector<PairKey>& into);
    void ErasePair(const PairKey& key);
    Vector3 PreStepVelocity(const BodyState* body) const;
    const PhysObject* ObjectOfCollider(const ColliderState& collider) const;
    void CallSide(Collider& self, ListenerCache* selfCache, SceneObject* body, ListenerCache* bodyCache,
                  Collider& other, uint8_t type, bool trigger, const Collision* collision);
    Event ExitOf(const PairTable::Entry& e) const;
    /// Whether some component of the collider's object or of its body's object may handle `bit`
    /// (worked out once per step and collider).
    bool Listens(ColliderState& collider, unsigned bit);
    /// Whether the pair's contacts can reach anyone: pairs nobody could hear are not tracked.
    bool Heard(ColliderState& a, ColliderState& b);
    void DeliverExits(std::span<const Event> exits);
    /// Takes out of physics what was switched off during the delivery just ended.
    void ApplyDeferred();
    void DeliverHeld(const HeldExit& exit);
    /// Delivers at once the held ends naming `collider`, which is leaving for good.
    void DeliverHeldOf(const Collider& collider);
    void RemoveColliderNow(Collider& collider);
    void RemoveBodyNow(RigidBody& body);

    std::vector<PhysObject*> slots_;
    std::vector<int> freeSlots_;
    std::vector<BodyState*> bodies_;
    std::vector<std::unique_ptr<TransformWatch>> watches_;
    std::vector<TransformWatch*> watchQueue_;
    std::vector<JointState*> joints_;
    std::vector<JointState*> pendingJoints_;
    std::vector<std::vector<BodyState*>> ragdolls_;  // bodies joined by joints, one list per ragdoll
    std::vector<std::vector<BodyState*>> spareRagdolls_;  // emptied lists kept for the next regrouping
    std::vector<int> ragdollParent_, ragdollSize_, ragdollGroup_;  // UpdateRagdolls' working arrays
    std::vector<uint64_t> ragdollMinId_;
    std::vector<PhysObject*> pendingAdds_;
    std::vector<BodyState*> woken_;              // bodies that woke during this step
    int colliderCount_ = 0;
    int64_t step_ = 0;
    double layerSeconds_ = 0;
    bool ragdollsDirty_ = false;
    bool writingBack_ = false;                   // WriteBack is writing the step's poses
    bool descendantsDirty_ = true;

    // Per-step scratch, reused so that a steady step allocates nothing.
    std::vector<BodyState*> moved_;
    struct PoseWrite {
        BodyState* body;
        Transform* transform;
        Vector3 position;
        Quaternion rotation;
        int depth;  // the body's, kept here so that sorting by it reads no body record again
    };
    std::vector<PoseWrite> poseWrites_;    // WriteBack's poses in the step's order,
    std::vector<WorldPose> sortedWrites_;  // then by depth
    std::vector<int> depthStarts_;
    std::vector<BodyState*> touched_;
    std::vector<ColliderState*> wokenStatics_;
    std::vector<SweptTouch> swept_;
    std::vector<SweepHit> sweepHits_;
    std::vector<ContactAccum> accums_;
    std::vector<ContactAccum::Point> points_;  // the step's contact points of pairs someone hears
    std::vector<Event> events_;
    bool delivering_ = false;
    bool holdExits_ = false;            // removals put their ends in heldExits_ (ApplyDeferred)
    std::vector<Deferred> deferred_;
    std::vector<HeldExit> heldExits_;   // for the next delivery
    std::vector<HeldExit> heldScratch_;
    std::vector<PairKey> prevSeen_;
    size_t continued_ = 0;  // pairs of prevSeen_ seen again in this step
    std::vector<PairKey> seen_;
    PairTable pairs_;
    std::vector<OverlapHit> overlapScratch_;
    std::vector<const btDbvtNode*> treeStack_;  // broad-phase walk of the sphere queries
    std::vector<std::pair<float, const btBroadphaseProxy*>> candidates_;  // with their bounds' distance²
};

}  // namespace detail
}  // namespace engine

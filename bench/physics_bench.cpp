// The cost of our physics layer against bare Bullet, measured in one run.
//
// Each scenario is described once and built twice: world A with raw Bullet calls, configured as
// our layer configures Bullet (same shapes, bodies, filters, joints, sleep and activation
// rules), and world B through our components and PhysicsWorld. They are stepped alternately
// (which one goes first flips every step); the first 50 steps are not timed; at the end their
// state hashes must agree, or the scenario reports an error. Steps are timed in thread CPU time.
// Counters:
//   ratio        B / A of the summed step times
//   overhead_ms  (B - A) per step, in milliseconds
//   overhead_median_ms: the median of the steps' B - A (steadier on a busy machine)
//   p99_ms       99th percentile of B's step, in milliseconds
//   bare_ms, ours_ms: mean step of A and B
//   allocs_per_step: heap allocations of B's timed steps (through operator new), per step
//   layer_ms, layer_median_ms: B's time outside Bullet's step (our layer's own work), per step,
//                mean and median (wall time, as PhysicsWorld::LayerSeconds counts it)
// and for BM_Explosion, query_ms / query_max_ms: the overlap-and-forces pass of B.

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ctime>
#include <new>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bare_ragdoll_rest.h"
#include "engine/physics/closest_point.h"
#include "engine/scene/project_settings.h"
#include "engine/physics/physics.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

// Heap allocations made through operator new while `g_countAllocations` is set: world B's timed
// steps. (Bullet allocates through its own allocator; this counts ours.)
namespace {
thread_local bool g_countAllocations = false;
thread_local long g_allocations = 0;
}  // namespace

// Our delete frees what our new took from malloc.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
    if (g_countAllocations) ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

using namespace engine;

constexpr float kDt = 0.02f;
constexpr int kWarmupSteps = 50;

btVector3 Bt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
Vector3 Gl(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
glm::mat3 Axes(const btMatrix3x3& m) {
    glm::mat3 a;
    for (int c = 0; c < 3; ++c) a[c] = Vector3(m[0][c], m[1][c], m[2][c]);
    return a;
}

// ---- Scene description --------------------------------------------------------------------------

enum class Motion { Static, Kinematic, Dynamic };

struct Item {
    ColliderShape::Kind kind = ColliderShape::Capsule;
    Vector3 position{0.0f};  // every object stands unrotated
    Vector3 size{1.0f};      // box
    float radius = 0.5f;     // sphere, capsule
    float height = 2.0f;     // capsule, caps included
    int axis = 1;            // capsule
    float mass = 1.0f;
    Motion motion = Motion::Dynamic;
    bool trigger = false;
    int attach = -1;  // a trigger carried by the body of item `attach` (which comes just before)
    int layer = 0;
    bool asleep = false;
    bool colliderOff = false;  // the collider is there but disabled: the body has no shape
};

struct Joint {
    int body;       // the bone carrying the joint
    int connected;  // its parent bone
    Vector3 anchor;
    Vector3 axis;
    Vector3 swing;
    float low = -20, high = 20, swing1 = 30, swing2 = 30;
};

struct Scene {
    std::vector<Item> items;
    std::vector<Joint> joints;
};

ColliderShape ShapeOf(const Item& it) {
    // The same arithmetic as the colliders' (scale 1).
    ColliderShape s;
    s.kind = it.kind;
    s.halfExtents = glm::max(0.5f * it.size * Vector3(1.0f), Vector3(0.0005f));
    s.radius = std::max(it.radius * 1.0f, 0.0005f);
    s.axis = it.axis;
    s.halfHeight = std::max(0.0f, 0.5f * it.height * 1.0f - s.radius);
    return s;
}

void AddGround(Scene& s) {
    Item g;
    g.kind = ColliderShape::Box;
    g.position = Vector3(0, -0.5f, 0);
    g.size = Vector3(200, 1, 200);
    g.motion = Motion::Static;
    s.items.push_back(g);
}

// A ten-capsule ragdoll standing at `at`: hips, spine, chest, head, two arms of two bones, two thighs.
void AddRagdoll(Scene& s, const Vector3& at, int layer, Motion motion, bool colliders = true) {
    struct Bone {
        Vector3 pos;
        float radius, height;
        int axis;
        float mass;
        int parent;  // index among the ragdoll's bones, -1 for the hips
        Vector3 anchor, twist, swing;
        float low, high;
    };
    const Bone bones[] = {
        {{0, 1.0f, 0}, 0.15f, 0.40f, 1, 10, -1, {}, {}, {}, 0, 0},
        {{0, 1.35f, 0}, 0.14f, 0.35f, 1, 8, 0, {0, -0.175f, 0}, {0, 1, 0}, {1, 0, 0}, -20, 20},
        {{0, 1.7f, 0}, 0.16f, 0.35f, 1, 10, 1, {0, -0.175f, 0}, {0, 1, 0}, {1, 0, 0}, -20, 20},
        {{0, 2.05f, 0}, 0.12f, 0.30f, 1, 4, 2, {0, -0.15f, 0}, {0, 1, 0}, {1, 0, 0}, -40, 40},
        {{-0.42f, 1.75f, 0}, 0.07f, 0.40f, 0, 2, 2, {0.2f, 0, 0}, {1, 0, 0}, {0, 1, 0}, -10, 50},
        {{-0.82f, 1.75f, 0}, 0.06f, 0.40f, 0, 1.5f, 4, {0.2f, 0, 0}, {1, 0, 0}, {0, 1, 0}, -10, 50},
        {{0.42f, 1.75f, 0}, 0.07f, 0.40f, 0, 2, 2, {-0.2f, 0, 0}, {-1, 0, 0}, {0, 1, 0}, -10, 50},
        {{0.82f, 1.75f, 0}, 0.06f, 0.40f, 0, 1.5f, 6, {-0.2f, 0, 0}, {-1, 0, 0}, {0, 1, 0}, -10, 50},
        {{-0.12f, 0.55f, 0}, 0.09f, 0.50f, 1, 5, 0, {0, 0.25f, 0}, {0, 1, 0}, {1, 0, 0}, -15, 15},
        {{0.12f, 0.55f, 0}, 0.09f, 0.50f, 1, 5, 0, {0, 0.25f, 0}, {0, 1, 0}, {1, 0, 0}, -15, 15},
    };
    const int first = int(s.items.size());
    for (const Bone& b : bones) {
        Item it;
        it.position = at + b.pos;
        it.radius = b.radius;
        it.height = b.height;
        it.axis = b.axis;
        it.mass = b.mass;
        it.motion = motion;
        it.layer = layer;
        it.colliderOff = !colliders;
        s.items.push_back(it);
    }
    for (int i = 0; i < 10; ++i) {
        const Bone& b = bones[i];
        if (b.parent < 0) continue;
        s.joints.push_back(Joint{first + i, first + b.parent, b.anchor, b.twist, b.swing, b.low, b.high, 30, 30});
    }
}

// ---- World B: our layer -------------------------------------------------------------------------

struct Ours {
    World world;
    PhysicsWorld& physics = world.Get<PhysicsWorld>();
    std::vector<SceneObject*> objects;  // by item (attached triggers: their body's object)

    explicit Ours(const Scene& s) {
        for (size_t i = 0; i < s.items.size(); ++i) {
            const Item& it = s.items[i];
            if (it.attach >= 0) {
                objects.push_back(objects[size_t(it.attach)]);
                continue;
            }
            SceneObject& o = world.CreateObject("Item" + std::to_string(i));
            // Configured inactive, then activated: the components join physics with their settings,
            // as they do from a template.
            o.SetActive(false);
            o.GetTransform().SetPosition(it.position);
            o.SetLayer(it.layer);
            if (it.motion != Motion::Static) {
                auto& rb = o.AddComponent<RigidBody>();
                rb.SetMass(it.mass);
                rb.SetKinematic(it.motion == Motion::Kinematic);
            }
            AddCollider(o, it);
            for (size_t k = i + 1; k < s.items.size() && s.items[k].attach == int(i); ++k) AddCollider(o, s.items[k]);
            o.SetActive(true);
            if (it.asleep) o.GetComponent<RigidBody>()->Sleep();
            objects.push_back(&o);
        }
        for (const Joint& j : s.joints) {
            auto& joint = objects[size_t(j.body)]->AddComponent<CharacterJoint>();
            joint.connectedBody = objects[size_t(j.connected)]->GetComponent<RigidBody>();
            joint.anchor = j.anchor;
            joint.axis = j.axis;
            joint.swingAxis = j.swing;
            joint.lowTwistLimit = j.low;
            joint.highTwistLimit = j.high;
            joint.swing1Limit = j.swing1;
            joint.swing2Limit = j.swing2;
        }
        // One empty frame starts the components, as the game's first frame does (no physics step).
        world.Frame(0);
    }
    static void AddCollider(SceneObject& o, const Item& it) {
        Collider* c = nullptr;
        if (it.kind == ColliderShape::Box) {
            auto& box = o.AddComponent<BoxCollider>();
            box.SetSize(it.size);
            c = &box;
        } else if (it.kind == ColliderShape::Sphere) {
            auto& sphere = o.AddComponent<SphereCollider>();
            sphere.SetRadius(it.radius);
            c = &sphere;
        } else {
            auto& capsule = o.AddComponent<CapsuleCollider>();
            capsule.SetRadius(it.radius);
            capsule.SetHeight(it.height);
            capsule.SetDirection(CapsuleDirection(it.axis));
            c = &capsule;
        }
        c->SetTrigger(it.trigger);
        if (it.colliderOff) c->SetEnabled(false);
    }
    void Step() { world.FixedStep(); }
};

// ---- World A: bare Bullet -----------------------------------------------------------------------

struct Bare {
    struct Info {
        int kind;       // 0 static, 1 trigger, 2 body
        int owner;      // item index of the owning body, or -1
        bool kinematic; // of the owning body
        int ragdoll;    // of the owning body
    };

    struct Filter : btOverlapFilterCallback {
        const std::vector<Info>* infos = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
                !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask)) {
                return false;
            }
            const Info& a = (*infos)[size_t(static_cast<btCollisionObject*>(p0->m_clientObject)->getUserIndex())];
            const Info& b = (*infos)[size_t(static_cast<btCollisionObject*>(p1->m_clientObject)->getUserIndex())];
            if (a.owner >= 0 && a.owner == b.owner) return false;
            if (a.owner >= 0 && b.owner >= 0 && a.ragdoll != 0 && a.ragdoll == b.ragdoll) return false;
            if (a.kind == 1 || b.kind == 1) return a.owner >= 0 || b.owner >= 0;
            return (a.owner >= 0 && !a.kinematic) || (b.owner >= 0 && !b.kinematic);
        }
    };

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    Filter filter;
    const Scene& scene;
    std::vector<Info> infos;
    std::vector<ColliderShape> shapesOf;  // by item
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btDefaultMotionState>> motions;
    std::vector<std::unique_ptr<btCollisionObject>> objects;  // by item (bodies are btRigidBody)
    std::vector<btRigidBody*> bodies;                         // by item, null for statics and triggers
    std::vector<std::unique_ptr<btTypedConstraint>> constraints;

    // `project`: the settings our layer's world read (layer matrix, gravity).
    Bare(const Scene& s, const ProjectSettings& project) : scene(s) {
        const auto& matrix = project.collisionMatrix;
        world.setGravity(Bt(project.gravity));
        world.setForceUpdateAllAabbs(false);
        world.getDispatchInfo().m_deterministicOverlappingPairs = true;
        filter.infos = &infos;
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);

        const size_t n = s.items.size();
        infos.resize(n);
        bodies.assign(n, nullptr);
        // Bones joined by joints form a ragdoll: give them one id.
        std::vector<int> root(n);
        for (size_t i = 0; i < n; ++i) root[i] = int(i);
        auto find = [&](int i) {
            while (root[size_t(i)] != i) i = root[size_t(i)] = root[size_t(root[size_t(i)])];
            return i;
        };
        for (const Joint& j : s.joints) root[size_t(find(j.body))] = find(j.connected);
        std::vector<int> members(n, 0);
        for (const Joint& j : s.joints) members[size_t(find(j.body))] = 1;
        for (size_t i = 0; i < n; ++i) {
            const Item& it = s.items[i];
            const int r = find(int(i));
            infos[i] = Info{it.trigger ? 1 : it.motion == Motion::Static ? 0 : 2, -1, false,
                            members[size_t(r)] ? r + 1 : 0};
        }
        for (size_t i = 0; i < n; ++i) {
            const Item& it = s.items[i];
            Info& info = infos[i];
            if (it.attach >= 0) {
                info.owner = it.attach;
                info.kinematic = infos[size_t(it.attach)].kinematic;
                info.ragdoll = infos[size_t(it.attach)].ragdoll;
            } else if (it.motion != Motion::Static) {
                info.owner = int(i);
                info.kinematic = it.motion == Motion::Kinematic;
            }
            shapesOf.push_back(ShapeOf(it));
            shapes.push_back(it.colliderOff ? std::make_unique<btEmptyShape>() : MakeShape(shapesOf.back()));
            btCollisionShape* shape = shapes.back().get();
            const btTransform pose(btQuaternion(0, 0, 0, 1), Bt(it.position));
            const int group = int(1u << unsigned(it.layer));
            const int mask = int(matrix[size_t(it.layer)]);
            if (it.trigger || it.motion == Motion::Static) {
                auto o = std::make_unique<btCollisionObject>();
                o->setCollisionShape(shape);
                int flags = btCollisionObject::CF_STATIC_OBJECT;
                if (it.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
                o->setCollisionFlags(flags);
                o->setFriction(PhysicsWorld::kFriction);
                o->setRestitution(0);
                // An attached trigger stands where its body's object does.
                o->setWorldTransform(it.attach >= 0 ? btTransform(btQuaternion(0, 0, 0, 1), Bt(s.items[size_t(it.attach)].position)) : pose);
                o->setUserIndex(int(i));
                world.addCollisionObject(o.get(), group, mask);
                o->forceActivationState(it.trigger ? ACTIVE_TAG : ISLAND_SLEEPING);
                objects.push_back(std::move(o));
                continue;
            }
            const bool dynamic = it.motion == Motion::Dynamic;
            btVector3 inertia(0, 0, 0);
            if (dynamic) shape->calculateLocalInertia(it.mass, inertia);
            motions.push_back(std::make_unique<btDefaultMotionState>(pose));
            btRigidBody::btRigidBodyConstructionInfo ci(dynamic ? it.mass : 0, motions.back().get(), shape, inertia);
            ci.m_friction = PhysicsWorld::kFriction;
            ci.m_restitution = 0;
            ci.m_linearSleepingThreshold = PhysicsWorld::kSleepLinearSpeed;
            ci.m_angularSleepingThreshold = PhysicsWorld::kSleepAngularDegrees * kDeg2Rad;
            auto body = std::make_unique<btRigidBody>(ci);
            body->setDamping(0.0f, 1.0f - std::exp(-0.05f));  // a drag of 0 and an angular drag of 0.05
            if (!dynamic) body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            body->setUserIndex(int(i));
            // Our layer gives ragdoll bones rolling friction.
            if (info.ragdoll != 0) body->setRollingFriction(PhysicsWorld::kRagdollRollingFriction);
            world.addRigidBody(body.get(), group, mask);
            if (!dynamic) {
                body->forceActivationState(DISABLE_DEACTIVATION);
            } else if (it.asleep) {
                body->forceActivationState(ISLAND_SLEEPING);
            } else {
                body->forceActivationState(ACTIVE_TAG);
                body->setDeactivationTime(0);
            }
            bodies[i] = body.get();
            if (info.ragdoll != 0) {
                rest.Add(size_t(info.ragdoll) - 1, body.get());
            }
            objects.push_back(std::move(body));
        }
        rest.DropEmpty();
        for (const Joint& j : s.joints) AddJoint(j);
    }

    ~Bare() {
        for (auto& c : constraints) world.removeConstraint(c.get());
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }

    static std::unique_ptr<btCollisionShape> MakeShape(const ColliderShape& s) {
        if (s.kind == ColliderShape::Box) return std::make_unique<btBoxShape>(Bt(s.halfExtents));
        if (s.kind == ColliderShape::Sphere) return std::make_unique<btSphereShape>(s.radius);
        const float h = 2.0f * s.halfHeight;
        if (s.axis == 0) return std::make_unique<btCapsuleShapeX>(s.radius, h);
        if (s.axis == 2) return std::make_unique<btCapsuleShapeZ>(s.radius, h);
        return std::make_unique<btCapsuleShape>(s.radius, h);
    }

    void AddJoint(const Joint& j) {
        btRigidBody& a = *bodies[size_t(j.body)];
        btRigidBody& b = *bodies[size_t(j.connected)];
        const Vector3 anchor = scene.items[size_t(j.body)].position + j.anchor;
        btVector3 x = Bt(j.axis);
        btVector3 y = Bt(j.swing);
        x.normalize();
        y -= x * x.dot(y);
        y.normalize();
        const btVector3 z = x.cross(y);
        btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
        const btTransform frame(basis, Bt(anchor));
        btTransform frameA = a.getCenterOfMassTransform().inverse() * frame;
        btTransform frameB = b.getCenterOfMassTransform().inverse() * frame;
        const float centre = 0.5f * (j.low + j.high) * kDeg2Rad;
        if (centre != 0) frameB.setBasis(frameB.getBasis() * btMatrix3x3(btQuaternion(btVector3(1, 0, 0), centre)));
        auto c = std::make_unique<btConeTwistConstraint>(a, b, frameA, frameB);
        c->setLimit(std::fabs(j.swing2) * kDeg2Rad, std::fabs(j.swing1) * kDeg2Rad, 0.5f * (j.high - j.low) * kDeg2Rad);
        world.addConstraint(c.get(), false);
        constraints.push_back(std::move(c));
    }

    bench::BareRagdollRest rest;  // settles ragdolls as our layer does

    void Step() {
        world.stepSimulation(kDt, 0, kDt);
        rest.Settle(kDt);
    }

    uint64_t Hash() const {
        uint64_t h = PhysicsWorld::kHashSeed;
        for (const btRigidBody* b : bodies) {
            if (!b) continue;
            const btTransform& w = b->getWorldTransform();
            const btMatrix3x3& m = w.getBasis();
            const btVector3& v = b->getLinearVelocity();
            const btVector3& a = b->getAngularVelocity();
            const float values[18] = {w.getOrigin().x(), w.getOrigin().y(), w.getOrigin().z(), m[0].x(), m[0].y(),
                                      m[0].z(), m[1].x(), m[1].y(), m[1].z(), m[2].x(), m[2].y(), m[2].z(),
                                      v.x(), v.y(), v.z(), a.x(), a.y(), a.z()};
            h = PhysicsWorld::HashBodyState(h, values, 18);
        }
        return h;
    }

    // The explosion pass as bare code would write it: broad-phase candidates, exact distances,
    // nearest first, at most `slots`, each body pushed from its nearest point.
    void Explode(const Vector3& centre, float radius, float force, float upwards, size_t slots) {
        struct Cb : btBroadphaseAabbCallback {
            Bare* self;
            Vector3 centre;
            float r2;
            std::vector<std::pair<float, int>> found;
            bool process(const btBroadphaseProxy* p) override {
                const Vector3 lo = Gl(p->m_aabbMin), hi = Gl(p->m_aabbMax);
                if (SqrMagnitude(glm::clamp(centre, lo, hi) - centre) > r2) return true;
                const auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
                const int i = o->getUserIndex();
                // The distance to the shape Bullet has (a box's extents as Bullet keeps them).
                ColliderShape shape = self->shapesOf[size_t(i)];
                if (shape.kind == ColliderShape::Box) {
                    shape.halfExtents = Gl(static_cast<const btBoxShape*>(o->getCollisionShape())->getHalfExtentsWithMargin());
                }
                const btTransform& w = o->getWorldTransform();
                const Vector3 c = ClosestPointOnShape(shape, Gl(w.getOrigin()), Axes(w.getBasis()), centre);
                const float d2 = SqrMagnitude(c - centre);
                if (d2 <= r2) found.emplace_back(d2, i);
                return true;
            }
        } cb;
        cb.self = this;
        cb.centre = centre;
        cb.r2 = radius * radius;
        cb.found.reserve(256);
        broadphase.aabbTest(Bt(centre - Vector3(radius)), Bt(centre + Vector3(radius)), cb);
        const size_t n = std::min(slots, cb.found.size());
        if (n < cb.found.size()) std::nth_element(cb.found.begin(), cb.found.begin() + long(n), cb.found.end());
        std::sort(cb.found.begin(), cb.found.begin() + long(n));
        for (size_t k = 0; k < n; ++k) {
            btRigidBody* body = bodies[size_t(cb.found[k].second)];
            if (!body || body->isStaticOrKinematicObject()) continue;
            const btTransform& w = body->getWorldTransform();
            const Vector3 point = ClosestPointOnShape(shapesOf[size_t(cb.found[k].second)], Gl(w.getOrigin()), Axes(w.getBasis()), centre);
            const float d = glm::length(point - centre);
            if (radius > 0 && d > radius) continue;
            const float scale = radius > 0 ? 1.0f - d / radius : 1.0f;
            const Vector3 from = centre - Vector3(0.0f, upwards, 0.0f);
            Vector3 dir = point - from;
            if (SqrMagnitude(dir) < 1e-12f) dir = Gl(body->getCenterOfMassPosition()) - from;
            if (SqrMagnitude(dir) < 1e-12f) dir = Vec3::up;
            body->activate(true);
            body->applyForce(Bt(glm::normalize(dir) * (force * scale)), Bt(point) - body->getCenterOfMassPosition());
        }
    }
};

// ---- Running and reporting ----------------------------------------------------------------------

struct Timings {
    std::vector<double> a, b;
    std::vector<double> layer;  // B's time outside Bullet's step, as the physics world counts it
    long allocations = 0;
};

// This thread's CPU time: on a busy machine, time spent waiting for a core does not count.
double CpuSeconds() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

template <class F> double Seconds(F&& f) {
    const double t0 = CpuSeconds();
    f();
    return CpuSeconds() - t0;
}

template <class Before> void Alternate(Bare& a, Ours& b, int steps, Timings& t, Before&& before) {
    t.a.reserve(size_t(steps));
    t.b.reserve(size_t(steps));
    g_allocations = 0;
    for (int i = 0; i < steps; ++i) {
        before(i);
        double ta, tb;
        const bool timed = i >= kWarmupSteps;
        auto stepB = [&] {
            const double layer = b.physics.LayerSeconds();
            g_countAllocations = timed;
            b.Step();
            g_countAllocations = false;
            if (timed) t.layer.push_back(b.physics.LayerSeconds() - layer);
        };
        if (i % 2 == 0) {
            ta = Seconds([&] { a.Step(); });
            tb = Seconds(stepB);
        } else {
            tb = Seconds(stepB);
            ta = Seconds([&] { a.Step(); });
        }
        if (timed) {
            t.a.push_back(ta);
            t.b.push_back(tb);
        }
    }
    t.allocations = g_allocations;
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

void Report(benchmark::State& state, const Timings& t, const Bare& a, const Ours& b) {
    double sa = 0, sb = 0;
    for (double x : t.a) sa += x;
    for (double x : t.b) sb += x;
    const double n = double(std::max<size_t>(1, t.b.size()));
    state.counters["ratio"] = sa > 0 ? sb / sa : 0;
    state.counters["overhead_ms"] = (sb - sa) / n * 1e3;
    std::vector<double> diff(t.b.size());
    for (size_t i = 0; i < diff.size(); ++i) diff[i] = t.b[i] - t.a[i];
    state.counters["overhead_median_ms"] = Percentile(diff, 0.5) * 1e3;
    state.counters["p99_ms"] = Percentile(t.b, 0.99) * 1e3;
    state.counters["bare_ms"] = sa / n * 1e3;
    state.counters["ours_ms"] = sb / n * 1e3;
    state.counters["allocs_per_step"] = double(t.allocations) / n;
    double layer = 0;
    for (double x : t.layer) layer += x;
    state.counters["layer_ms"] = layer / n * 1e3;
    state.counters["layer_median_ms"] = Percentile(t.layer, 0.5) * 1e3;
    state.SetIterationTime(sb);
    if (a.Hash() != b.physics.StateHash()) state.SkipWithError("the bare and the engine worlds diverged");
}

// 30 ragdolls of 10 capsules falling into one pile, 1000 steps at 1/50 s.
void BM_RagdollPile(benchmark::State& state) {
    Scene scene;
    AddGround(scene);
    const int ragdoll = 13;
    for (int i = 0; i < 30; ++i) {
        const Vector3 at(float(i % 3) * 0.9f - 0.9f, 0.2f + 2.3f * float(i / 6), float((i / 3) % 2) * 0.8f - 0.4f);
        AddRagdoll(scene, at, ragdoll, Motion::Dynamic);
    }
    for (auto _ : state) {
        Ours b(scene);
        Bare a(scene, b.world.Project());
        Timings t;
        Alternate(a, b, 1000, t, [](int) {});
        Report(state, t, a, b);
    }
}
BENCHMARK(BM_RagdollPile)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A level at rest: `props` sleeping crates and 30 standing characters (a kinematic body with a
// solid and a trigger capsule, and ten kinematic jointed bones, whose colliders are off but for
// the player's, as the game's enemies are while alive). Our cost per step must not grow with the
// sleeping props.
void BM_IdleLevel(benchmark::State& state) {
    const int props = int(state.range(0));
    Scene scene;
    AddGround(scene);
    const int player = 8, prop = 11;
    for (int i = 0; i < 30; ++i) {
        Item root;
        root.position = Vector3(float(i % 6) * 4.0f - 10.0f, 1.0f, float(i / 6) * 4.0f - 60.0f);
        root.radius = 0.4f;
        root.height = 2.0f;
        root.motion = Motion::Kinematic;
        root.layer = player;
        scene.items.push_back(root);
        Item trigger = root;
        trigger.radius = 0.5f;
        trigger.height = 2.2f;
        trigger.trigger = true;
        trigger.attach = int(scene.items.size()) - 1;
        scene.items.push_back(trigger);
        // Standing enemies' bones have their colliders off until they are knocked out; the
        // player's (the first) have theirs on.
        AddRagdoll(scene, root.position + Vector3(0, -1, 0), 13, Motion::Kinematic, i == 0);
    }
    const int side = int(std::ceil(std::sqrt(double(props))));
    for (int i = 0; i < props; ++i) {
        Item crate;
        crate.kind = ColliderShape::Box;
        crate.size = Vector3(0.8f);
        crate.position = Vector3(float(i % side) * 1.2f - 30.0f, 0.4f, float(i / side) * 1.2f - 20.0f);
        crate.mass = 2;
        crate.layer = prop;
        crate.asleep = true;
        scene.items.push_back(crate);
    }
    for (auto _ : state) {
        Ours b(scene);
        Bare a(scene, b.world.Project());
        Timings t;
        Alternate(a, b, 3000, t, [](int) {});  // short steps: more of them for a steady figure
        Report(state, t, a, b);
        state.counters["props"] = props;
    }
}
BENCHMARK(BM_IdleLevel)->Arg(100)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// 30 ragdolls and 200 boxes; every second an explosion: a sphere overlap into a 64-slot buffer
// and an explosion force on the body of every collider found.
void BM_Explosion(benchmark::State& state) {
    Scene scene;
    AddGround(scene);
    for (int i = 0; i < 30; ++i) {
        const Vector3 at(float(i % 6) * 1.6f - 4.0f, 0.05f, float(i / 6) * 1.6f - 4.0f);
        AddRagdoll(scene, at, 13, Motion::Dynamic);
    }
    for (int i = 0; i < 200; ++i) {
        Item box;
        box.kind = ColliderShape::Box;
        box.size = Vector3(0.5f);
        box.position = Vector3(float(i % 10) * 0.9f - 4.0f, 0.25f + 0.6f * float(i / 100), float((i / 10) % 10) * 0.9f - 4.0f + 0.3f);
        box.mass = 3;
        box.layer = 11;
        scene.items.push_back(box);
    }
    const Vector3 centre(0.3f, 0.5f, 0.2f);
    const float radius = 4.0f, force = 4000.0f, upwards = 1.0f;
    for (auto _ : state) {
        Ours b(scene);
        Bare a(scene, b.world.Project());
        Timings t;
        std::array<Collider*, 64> buffer{};
        std::vector<double> passes;
        Alternate(a, b, 1000, t, [&](int step) {
            // Step 49 of each 50 follows an A-then-B pair: B's pass runs right after B's own step,
            // as the game's would, before A's pass touches any memory of its own.
            if (step % 50 != 49) return;
            passes.push_back(Seconds([&] {
                const int n = b.physics.OverlapSphereNonAlloc(centre, radius, buffer);
                for (int k = 0; k < n; ++k) {
                    if (RigidBody* rb = buffer[size_t(k)]->AttachedRigidbody()) {
                        rb->AddExplosionForce(force, centre, radius, upwards, ForceMode::Force);
                    }
                }
            }));
            a.Explode(centre, radius, force, upwards, buffer.size());
        });
        Report(state, t, a, b);
        double sum = 0;
        for (double p : passes) sum += p;
        state.counters["query_ms"] = passes.empty() ? 0 : sum / double(passes.size()) * 1e3;
        state.counters["query_max_ms"] = Percentile(passes, 1.0) * 1e3;
    }
}
BENCHMARK(BM_Explosion)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

// N real standing enemies (the benchmark's argument: 15 to 240) knocked out together on a runway
// of the booted game: our physics step (the whole fixed step of the world: syncing, Bullet,
// contacts and the enemies' contact handlers) against bare Bullet stepping a copy of the same
// bodies.
//
// The copy is made right after the knock-out, from the Bullet objects our layer made: the same
// shapes (shared), poses, velocities, masses, damping, friction, sleep thresholds, flags,
// collision groups and masks, the same joints, the same pair filter and broad-phase ids. It also
// puts ragdolls that lie still to sleep as our layer does. The copy starts without our contact
// manifolds, so the two runs part after a few steps: the figure compares the same workload, not
// bit-identical runs. The two are stepped alternately, which one first flipping every step.
//
// Left alone, two runs that part soon differ in which ragdolls still move: by chance one side
// may step a sixth more awake bodies than the other over a run, which weighs more than the
// layer's cost (counted in instructions, one run's ratio went from 1.02 to 1.11 for the same
// code with the rows' placement alone). So every
// few steps, between timed steps, the copy is brought back to our bodies' poses, velocities and
// sleep states (BareCopy::Follow), and the two step the same workload all along. The scene is
// also played several times with its rows shifted a little, and `ratio` is the median of the
// runs' ratios (`ratio_min` and `ratio_max` show the spread).
//
// Instruction counts repeat exactly where timings do not: springfist_bench run under
// valgrind --tool=callgrind with --benchmark_filter=BM_GameRagdolls counts our side alone with
// --toggle-collect='engine::World::FixedStep()', and the bare side with
// --toggle-collect='*BareCopy::Step*' (add --dump-before='*KnockedOutRunway*' for each run apart).

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/physics/physics_test_hook.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"
#include "game/enemies/enemy_behaviour.h"
#include "game/level.h"
#include "app/game_access.h"
#include "bare_ragdoll_rest.h"
#include "game_bench.h"

namespace {

namespace hook = engine::physics_test_hook;

struct BareCopy {
    struct Filter : btOverlapFilterCallback {
        engine::PhysicsWorld* physics = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
                !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask)) {
                return false;
            }
            // The copies carry the originals' user indices: the same rules decide.
            return hook::PairAllowed(*physics, *static_cast<const btCollisionObject*>(p0->m_clientObject),
                                     *static_cast<const btCollisionObject*>(p1->m_clientObject));
        }
    };
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    Filter filter;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<std::unique_ptr<btTypedConstraint>> constraints;
    bench::BareRagdollRest rest;
    const btDiscreteDynamicsWorld* source = nullptr;
    std::unordered_map<const btCollisionObject*, btCollisionObject*> copyOf;

    explicit BareCopy(engine::PhysicsWorld& physics) {
        btDiscreteDynamicsWorld& src = hook::BulletWorld(physics);
        source = &src;
        world.setGravity(src.getGravity());
        world.setForceUpdateAllAabbs(false);
        world.getDispatchInfo().m_deterministicOverlappingPairs = true;
        filter.physics = &physics;
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        auto& array = src.getCollisionObjectArray();
        for (int i = 0; i < array.size(); ++i) {
            const btCollisionObject* o = array[i];
            const btBroadphaseProxy* proxy = o->getBroadphaseHandle();
            btCollisionObject* copy = nullptr;
            if (const btRigidBody* s = btRigidBody::upcast(o)) {
                const float mass = s->getInvMass() > 0 ? 1.0f / s->getInvMass() : 0.0f;
                btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, const_cast<btCollisionShape*>(s->getCollisionShape()),
                                                            s->getLocalInertia());
                ci.m_startWorldTransform = s->getWorldTransform();
                auto b = std::make_unique<btRigidBody>(ci);
                b->setCollisionFlags(s->getCollisionFlags());
                b->setFlags(s->getFlags());
                b->setDamping(s->getLinearDamping(), s->getAngularDamping());
                b->setFriction(s->getFriction());
                b->setRollingFriction(s->getRollingFriction());
                b->setSpinningFriction(s->getSpinningFriction());
                b->setRestitution(s->getRestitution());
                b->setSleepingThresholds(s->getLinearSleepingThreshold(), s->getAngularSleepingThreshold());
                b->setLinearFactor(s->getLinearFactor());
                b->setAngularFactor(s->getAngularFactor());
                b->setCcdMotionThreshold(s->getCcdMotionThreshold());
                b->setCcdSweptSphereRadius(s->getCcdSweptSphereRadius());
                b->setContactProcessingThreshold(s->getContactProcessingThreshold());
                b->setInterpolationWorldTransform(s->getInterpolationWorldTransform());
                b->setInterpolationLinearVelocity(s->getInterpolationLinearVelocity());
                b->setInterpolationAngularVelocity(s->getInterpolationAngularVelocity());
                b->setLinearVelocity(s->getLinearVelocity());
                b->setAngularVelocity(s->getAngularVelocity());
                b->setUserIndex(s->getUserIndex());
                world.addRigidBody(b.get(), proxy->m_collisionFilterGroup, proxy->m_collisionFilterMask);
                b->setGravity(s->getGravity());
                b->applyCentralForce(s->getTotalForce());
                b->applyTorque(s->getTotalTorque());
                copy = b.get();
                objects.push_back(std::move(b));
            } else {
                auto c = std::make_unique<btCollisionObject>();
                c->setCollisionShape(const_cast<btCollisionShape*>(o->getCollisionShape()));
                c->setCollisionFlags(o->getCollisionFlags());
                c->setFriction(o->getFriction());
                c->setRestitution(o->getRestitution());
                c->setWorldTransform(o->getWorldTransform());
                c->setUserIndex(o->getUserIndex());
                world.addCollisionObject(c.get(), proxy->m_collisionFilterGroup, proxy->m_collisionFilterMask);
                copy = c.get();
                objects.push_back(std::move(c));
            }
            copy->forceActivationState(o->getActivationState());
            copy->setDeactivationTime(o->getDeactivationTime());
            // The same broad-phase ids: Bullet orders the step's pairs by them.
            copy->getBroadphaseHandle()->m_uniqueId = proxy->m_uniqueId;
            copyOf[o] = copy;
        }
        // Joints, and the ragdolls they make (bones joined directly or through others).
        std::unordered_map<btRigidBody*, btRigidBody*> root;
        auto find = [&](btRigidBody* b) {
            while (root.count(b) && root[b] != b) b = root[b];
            return b;
        };
        for (int i = 0; i < src.getNumConstraints(); ++i) {
            auto* c = dynamic_cast<btConeTwistConstraint*>(src.getConstraint(i));
            if (!c) continue;
            auto* a = static_cast<btRigidBody*>(copyOf.at(&c->getRigidBodyA()));
            auto* b = static_cast<btRigidBody*>(copyOf.at(&c->getRigidBodyB()));
            auto copy = std::make_unique<btConeTwistConstraint>(*a, *b, c->getAFrame(), c->getBFrame());
            copy->setLimit(c->getSwingSpan1(), c->getSwingSpan2(), c->getTwistSpan(), c->getLimitSoftness(),
                           c->getBiasFactor(), c->getRelaxationFactor());
            world.addConstraint(copy.get(), false);
            constraints.push_back(std::move(copy));
            if (!root.count(a)) root[a] = a;
            if (!root.count(b)) root[b] = b;
            root[find(a)] = find(b);
        }
        std::unordered_map<btRigidBody*, size_t> group;
        for (auto& o : objects) {
            btRigidBody* b = btRigidBody::upcast(o.get());
            if (!b || !root.count(b)) continue;
            btRigidBody* r = find(b);
            if (!group.count(r)) {
                const size_t next = group.size();
                group[r] = next;
            }
            rest.Add(group[r], b);
        }
    }

    // Brings the copy back to where our bodies are: poses, velocities and sleep states (see the
    // top of the file). Objects that entered our world after the copy was made are left out.
    void Follow() {
        auto& array = source->getCollisionObjectArray();
        for (int i = 0; i < array.size(); ++i) {
            const btCollisionObject* o = array[i];
            auto it = copyOf.find(o);
            if (it == copyOf.end()) continue;  // entered our world after the copy was made
            btCollisionObject* c = it->second;
            c->setWorldTransform(o->getWorldTransform());
            c->setInterpolationWorldTransform(o->getInterpolationWorldTransform());
            const btRigidBody* s = btRigidBody::upcast(o);
            if (btRigidBody* b = btRigidBody::upcast(c); b && s) {
                b->setLinearVelocity(s->getLinearVelocity());
                b->setAngularVelocity(s->getAngularVelocity());
                b->setInterpolationLinearVelocity(s->getInterpolationLinearVelocity());
                b->setInterpolationAngularVelocity(s->getInterpolationAngularVelocity());
            }
            c->forceActivationState(o->getActivationState());
            c->setDeactivationTime(o->getDeactivationTime());
            world.updateSingleAabb(c);
        }
    }

    ~BareCopy() {
        for (auto& c : constraints) world.removeConstraint(c.get());
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }

    // Not inlined, so that a profiler can collect this side's step alone
    // (valgrind --tool=callgrind --toggle-collect='*BareCopy::Step*').
    [[gnu::noinline]] void Step(float dt) {
        world.stepSimulation(dt, 0, dt);
        rest.Settle(dt);
    }

    int Awake() const {
        int n = 0;
        for (const auto& o : objects) {
            const btRigidBody* b = btRigidBody::upcast(o.get());
            if (b && !b->isStaticOrKinematicObject() && b->isActive()) ++n;
        }
        return n;
    }
};

int AwakeBodies(engine::PhysicsWorld& physics) {
    int n = 0;
    auto& array = hook::BulletWorld(physics).getCollisionObjectArray();
    for (int i = 0; i < array.size(); ++i) {
        const btRigidBody* b = btRigidBody::upcast(array[i]);
        if (b && !b->isStaticOrKinematicObject() && b->isActive()) ++n;
    }
    return n;
}

// Where enemy `i` of the runway stands: rows of six, 2.2 units apart, moved `shift` to the side.
engine::Vector3 Place(int i, float shift) {
    return engine::Vector3(-3.75f + 1.5f * float(i % 6) + shift, 0.0f, 14.0f + 2.2f * float(i / 6));
}

// A level may hold 5000 objects, and a standing enemy is 29: the runway's template holds at most
// this many, and the rest are made in the loaded level.
constexpr int kEnemiesInTemplate = 150;

// A runway 12 units wide with room for `count` standing enemies, holding the first `inTemplate`
// of them; the ground, the clear-way counter and the finish lie beyond the last row.
std::string Runway(int count, int inTemplate, float shift) {
    std::string enemies;
    for (int i = 0; i < inTemplate; ++i) {
        const engine::Vector3 p = Place(i, shift);
        const float x = p.x, z = p.z;
        enemies += R"(, { "instance": "enemies/standing", "name": "Enemy)" + std::to_string(i) + R"(", "position": [)" +
                   std::to_string(x) + ", 0, " + std::to_string(z) + R"(], "rotation": [0, 180, 0] })";
    }
    const float last = 14.0f + 2.2f * float((count + 5) / 6 - 1);
    const float clear = std::max(75.0f, last + 30.0f), finish = clear + 10.0f;
    const float groundLength = finish + 25.0f;
    auto num = [](float v) { return std::to_string(v); };
    return R"({
      "name": "RagdollRunway",
      "components": [ { "type": "Level", "startPosition": [0, 0, 0], "finish": { "ref": "Finish#Finish" },
                        "checkToFinish": { "ref": "ClearWay#TriggerCounter" },
                        "finishAcceleration": 2, "distanceAcceleration": 20 } ],
      "children": [
        { "name": "Ground", "position": [0, -0.5, )" + num(groundLength / 2 - 10) + R"(], "components": [ { "type": "BoxCollider", "size": [12, 1, )" + num(groundLength) + R"(] } ] },
        { "name": "Finish", "position": [0, 1, )" + num(finish) + R"(], "components": [
            { "type": "BoxCollider", "isTrigger": true, "size": [11, 2, 1] }, { "type": "Finish" } ] },
        { "name": "ClearWay", "layer": "Trigger", "position": [0, 1, )" + num(clear) + R"(], "scale": [1, 1, 20], "components": [
            { "type": "BoxCollider", "isTrigger": true, "size": [11, 2, 1] }, { "type": "TriggerCounter" } ] })" +
           enemies + "] }";
}

// The game idle on the runway with its `count` enemies just knocked out (in the next step).
// Null (and the benchmark skipped with the reason) when that cannot be set up.
std::unique_ptr<bench::BootedGame> KnockedOutRunway(benchmark::State& state, int count = 30, float shift = 0) {
    auto game = std::make_unique<bench::BootedGame>();
    if (!game->ok()) {
        state.SkipWithError("the game did not boot");
        return nullptr;
    }
    engine::World& world = game->World();
    const int inTemplate = std::min(count, kEnemiesInTemplate);
    auto parsed = world.GetAssets().Parse(Runway(count, inTemplate, shift), "ragdoll_runway.json");
    if (!parsed) {
        state.SkipWithError(parsed.Error().c_str());
        return nullptr;
    }
    if (!game->PlayLevelTemplate(parsed.Value())) {
        state.SkipWithError("the runway did not load");
        return nullptr;
    }
    Game::Level* level = app::CurrentLevel(world);
    std::vector<Game::Enemies::EnemyBehaviour*> enemies(level->GetEnemies());
    if (int(enemies.size()) != inTemplate) {
        state.SkipWithError("the runway does not hold its enemies");
        return nullptr;
    }
    if (count > inTemplate) {
        auto standing = world.GetAssets().Load("enemies/standing");
        if (!standing) {
            state.SkipWithError(standing.Error().c_str());
            return nullptr;
        }
        for (int i = inTemplate; i < count; ++i) {
            engine::SceneObject& o = world.Instantiate(*standing.Value(), Place(i, shift),
                                                       engine::Euler(engine::Vector3(0, 180, 0)), &level->GetTransform());
            auto* e = o.GetComponent<Game::Enemies::EnemyBehaviour>();
            if (!e) {
                state.SkipWithError("enemies/standing carries no enemy");
                return nullptr;
            }
            e->Init(level);
            enemies.push_back(e);
        }
    }
    for (auto* e : enemies) e->TriggerRagdollEnemy();
    return game;
}

}  // namespace

static void BM_GameRagdolls(benchmark::State& state) {
    constexpr int kSteps = 400;  // eight seconds: the flight, the pile-up and the settling
    constexpr int kWarmup = 5;
    constexpr int kRuns = 5;
    constexpr int kFollow = 10;  // steps between two BareCopy::Follow
    for (auto _ : state) {
        std::vector<double> ours, theirs, ratios;
        double sa = 0, sb = 0, sl = 0;
        int awakeOurs = 0, awakeBare = 0;
        for (int run = 0; run < kRuns; ++run) {
            std::unique_ptr<bench::BootedGame> game = KnockedOutRunway(state, int(state.range(0)), 0.05f * float(run));
            if (!game) return;
            engine::World& world = game->World();
            auto& physics = world.Get<engine::PhysicsWorld>();
            // The knock-out takes effect in our world's next step; then the copy is made.
            world.FixedStep();
            BareCopy bare(physics);
            const float dt = world.GetTime().fixedDeltaTime;
            double runOurs = 0, runBare = 0;
            for (int i = 0; i < kSteps; ++i) {
                const double layer0 = physics.LayerSeconds();
                double a = 0, b = 0;
                auto stepOurs = [&] {
                    const double t0 = bench::CpuSeconds();
                    world.FixedStep();
                    a = bench::CpuSeconds() - t0;
                };
                auto stepBare = [&] {
                    const double t0 = bench::CpuSeconds();
                    bare.Step(dt);
                    b = bench::CpuSeconds() - t0;
                };
                if (i % 2 == 0) {
                    stepOurs();
                    stepBare();
                } else {
                    stepBare();
                    stepOurs();
                }
                if (i % kFollow == kFollow - 1) bare.Follow();
                if (i < kWarmup) continue;
                ours.push_back(a);
                theirs.push_back(b);
                runOurs += a;
                runBare += b;
                sl += physics.LayerSeconds() - layer0;
            }
            sa += runOurs;
            sb += runBare;
            ratios.push_back(runBare > 0 ? runOurs / runBare : 0);
            awakeOurs += AwakeBodies(physics);
            awakeBare += bare.Awake();
        }
        const double n = double(ours.size());
        state.counters["ratio"] = bench::Quantile(ratios, 0.5);
        state.counters["ratio_min"] = bench::Quantile(ratios, 0.0);
        state.counters["ratio_max"] = bench::Quantile(ratios, 1.0);
        state.counters["median_ms"] = bench::Quantile(ours, 0.5) * 1e3;
        state.counters["p99_ms"] = bench::Quantile(ours, 0.99) * 1e3;
        state.counters["bare_median_ms"] = bench::Quantile(theirs, 0.5) * 1e3;
        state.counters["bare_ms"] = sb / n * 1e3;
        state.counters["ours_ms"] = sa / n * 1e3;
        state.counters["layer_ms"] = sl / n * 1e3;
        // Bodies still awake at the end, over all runs.
        state.counters["awake_ours"] = awakeOurs;
        state.counters["awake_bare"] = awakeBare;
        state.SetIterationTime(sa);
    }
}
BENCHMARK(BM_GameRagdolls)
    ->Arg(15)
    ->Arg(30)
    ->Arg(60)
    ->Arg(120)
    ->Arg(240)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Frames far behind (a quarter of a second each, twelve steps' worth) while the thirty ragdolls
// pile up: each frame runs the capped number of catch-up steps, and must stay within the frame
// budget of 120 frames per second.
static void BM_CatchUpFrame(benchmark::State& state) {
    for (auto _ : state) {
        std::unique_ptr<bench::BootedGame> game = KnockedOutRunway(state);
        if (!game) return;
        engine::World& world = game->World();
        auto& physics = world.Get<engine::PhysicsWorld>();
        std::vector<double> frames;
        const int64_t steps0 = physics.StepCount();
        for (int i = 0; i < 40; ++i) {
            const double t0 = bench::CpuSeconds();
            world.Frame(0.25f);
            frames.push_back(bench::CpuSeconds() - t0);
        }
        state.counters["max_ms"] = bench::Quantile(frames, 1.0) * 1e3;
        state.counters["median_ms"] = bench::Quantile(frames, 0.5) * 1e3;
        state.counters["steps_per_frame"] = double(physics.StepCount() - steps0) / double(frames.size());
    }
}
BENCHMARK(BM_CatchUpFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

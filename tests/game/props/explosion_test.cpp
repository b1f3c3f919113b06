// Barrels on the real game: requests, the fuse, what an explosion reaches and with what force,
// chains one fuse per link, the preallocated search buffer, and the blinking while it burns.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/physics.h"
#include "engine/render/mesh_renderer.h"
#include "game/camera/camera_follow.h"
#include "game/camera/camera_shaker.h"
#include "game/enemies/enemy_behaviour.h"
#include "game/props/blink_material.h"
#include "game/props/default_prop.h"
#include "game/props/explosion_hit_prop.h"
#include "game/props/fracture_wall.h"
#include "props_fixture.h"

using engine::Vector3;
using Game::Props::ExplosionHitProp;
using State = ExplosionHitProp::State;

namespace {

// Records every explosion that reaches its object.
class ExplosionProbe : public engine::Behaviour, public Game::IExplosive {
public:
    // Arguments are kept by value, so a test can still read them after the barrel that sent them
    // has been destroyed.
    struct Call {
        Vector3 force, epicenter;
        float radius;
    };
    // Grows by one entry per call, in order of arrival. An empty list therefore means that no
    // explosion reached the object.
    std::vector<Call> calls;
    void Explode(Vector3 force, Vector3 epicenter, float radius) override { calls.push_back({force, epicenter, radius}); }
    static void Describe(engine::TypeInfo<ExplosionProbe>&) {}
};
ENGINE_REGISTER_COMPONENT(ExplosionProbe)

// A probe with one (or two) small static colliders.
std::string Probe(const std::string& name, const std::string& position, bool twoColliders = false) {
    // The leading comma lets probes be appended to one another and to other placed objects. The
    // component list stays open until the return, so that a second collider can be added to it.
    std::string s = R"(, { "name": ")" + name + R"(", "position": )" + position +
                    R"(, "components": [ { "type": "ExplosionProbe" }, { "type": "SphereCollider", "radius": 0.2 })";
    if (twoColliders) s += R"(, { "type": "BoxCollider", "size": [0.3, 0.3, 0.3] })";
    return s + " ] }";
}

// The time of each explosion, in the order they happen.
std::vector<double> ExplosionTimes(PropsFixture& f, const std::vector<ExplosionHitProp*>& barrels) {
    // Shared with the callbacks, which stay subscribed after this function returns on any barrel
    // that has not exploded by then.
    auto times = std::make_shared<std::vector<double>>();
    for (ExplosionHitProp* b : barrels) {
        b->onExplode.Subscribe([times, &f] { times->push_back(f.World().GetTime().time); });
    }
    // Long enough for the longest chain used here: five barrels are four fuses of about 1.2 s, or
    // 4.8 s. A barrel that has not exploded in that time leaves no entry, so callers must check
    // the size before comparing times.
    f.StepSeconds(8);
    return *times;
}

// A barrel that explosions ignite but do not move, so that a chain keeps its spacing.
const std::string kStill = R"("ExplosionHitProp": { "explosionForce": 0 })";

}  // namespace

TEST(Barrel, RequestsAreHonouredOnTheNextFrameAndSendNextStepsOneStateAtATime) {
    PropsFixture f(Place("props/barrel", "[3, 0.6, 12]"));
    ASSERT_TRUE(f.ok);
    auto* barrel = f.Get<ExplosionHitProp>("Barrel");
    ASSERT_NE(barrel, nullptr);
    engine::Ref<engine::SceneObject> object = &barrel->Object();
    f.Step(2);
    // Reading the sounds also drops them, so the next read holds only what is played from here on.
    f.NewSounds();
    // Twice within one frame: both ask for ignition only.
    barrel->SendNext();
    // The next state is worked out from the current one, which is still None until a frame runs.
    // The second call thus repeats the request for Ignite and does not move on to Explode.
    barrel->SendNext();
    EXPECT_EQ(barrel->SendState(), State::Ignite);
    EXPECT_EQ(barrel->CurrentState(), State::None);
    f.Step(1);
    EXPECT_EQ(barrel->CurrentState(), State::Ignite);
    EXPECT_EQ(f.NewSounds(), std::vector<std::string>{"sounds/ignite.wav"});
    barrel->SendNext();
    f.Step(1);
    // The object may already be gone or only be marked for destruction when the step ends. The
    // reference is tested first, since a dead one must not be followed.
    EXPECT_TRUE(!object || object->IsDestroying());
    EXPECT_EQ(f.NewSounds(), std::vector<std::string>{"sounds/explosion.wav"});
}

TEST(Barrel, AnExplodeRequestToAnUnlitBarrelIgnitesAndExplodesInOneFrame) {
    PropsFixture f(Place("props/barrel", "[3, 0.6, 12]"));
    ASSERT_TRUE(f.ok);
    auto* barrel = f.Get<ExplosionHitProp>("Barrel");
    ASSERT_NE(barrel, nullptr);
    int ignites = 0, explodes = 0;
    barrel->onIgnite.Subscribe([&] { ++ignites; });
    barrel->onExplode.Subscribe([&] { ++explodes; });
    f.Step(2);
    f.NewSounds();
    f.NewVibrations();
    barrel->SendExplode();
    f.Step(1);
    EXPECT_EQ(ignites, 1);
    EXPECT_EQ(explodes, 1);
    // The ignite sound comes before the explosion, which shows that the barrel passes through
    // Ignite within the frame and does not skip it.
    EXPECT_EQ(f.NewSounds(), (std::vector<std::string>{"sounds/ignite.wav", "sounds/explosion.wav"}));
    EXPECT_EQ(f.Group("particle"), 1u);  // the explosion effect
    EXPECT_TRUE(f.f.Factory().CameraFollow()->shaker->IsShaking());
}

TEST(Barrel, TheFuseRunsItsExactTimeAndASecondExplosionDoesNotRestartIt) {
    PropsFixture f(Place("props/barrel", "[3, 0.6, 12]", kStill));
    ASSERT_TRUE(f.ok);
    auto* barrel = f.Get<ExplosionHitProp>("Barrel");
    ASSERT_NE(barrel, nullptr);
    f.Step(2);
    barrel->Explode(Vector3(0.0f), Vector3(3, 0.6f, 10), 4);
    EXPECT_TRUE(barrel->IsHit());
    // Unlike the Send requests, a hit by an explosion lights the barrel inside the call, so the
    // fuse is timed from the present moment with no frame in between.
    ASSERT_EQ(barrel->CurrentState(), State::Ignite);
    const double lit = f.World().GetTime().time;
    // Copied now because the barrel no longer exists when the loop below ends.
    const float timeToExplosion = barrel->timeToExplosion;
    engine::Ref<engine::SceneObject> object = &barrel->Object();
    bool hitAgain = false;
    while (object && !object->IsDestroying()) {
        // The second hit comes once, about halfway through the fuse. A restart would show in the
        // timer at once and also make the total measured after the loop too long.
        if (!hitAgain && f.World().GetTime().time - lit > 0.6) {
            hitAgain = true;
            const float burnt = barrel->Timer();
            barrel->Explode(Vector3(0.0f), Vector3(3, 0.6f, 10), 4);
            EXPECT_EQ(barrel->Timer(), burnt);
        }
        f.Step(1);
        // Bounds the loop: a fuse that never ends fails the test here and does not hang it.
        ASSERT_LT(f.World().GetTime().time - lit, 3);
    }
    const double fuse = f.World().GetTime().time - lit;
    const double frame = f.World().GetTime().FixedFrameTime();
    // The barrel can only explode on a frame, so the measured time may exceed the fuse by up to
    // one frame but must not fall short of it. The small margin absorbs rounding.
    EXPECT_GT(fuse, timeToExplosion - 1e-6);
    EXPECT_LE(fuse, timeToExplosion + frame + 1e-6);
}

TEST(Barrel, TheFuseExplodesOnceItsTimeIsPassedNotWhenItIsReached) {
    PropsFixture f(Place("props/barrel", "[3, 0.6, 12]", kStill));
    ASSERT_TRUE(f.ok);
    auto* barrel = f.Get<ExplosionHitProp>("Barrel");
    ASSERT_NE(barrel, nullptr);
    f.Step(2);
    // Half a second is two frames of 0.25 s, and both values are exact in binary. The timer can
    // therefore be compared for equality: 0.25, then 0.5, which is not past the fuse, then 0.75,
    // which is.
    barrel->timeToExplosion = 0.5f;
    int explosions = 0;
    barrel->onExplode.Subscribe([&explosions] { ++explosions; });
    barrel->Explode(Vector3(0.0f), Vector3(3, 0.6f, 10), 4);
    ASSERT_EQ(barrel->CurrentState(), State::Ignite);
    // Frames of a quarter second, which add up to the fuse time exactly.
    f.f.World().Step(2, 0.25f);
    EXPECT_EQ(barrel->Timer(), 0.5f);
    EXPECT_EQ(barrel->CurrentState(), State::Ignite) << "reaching the fuse time is not passing it";
    EXPECT_EQ(explosions, 0);
    f.f.World().Step(1, 0.25f);  // the barrel is gone after this frame: only the event is read
    EXPECT_EQ(explosions, 1);
}

TEST(Barrel, AnExplosionHandsEachColliderItReachesItsOffsetTimesTheMultiplier) {
    PropsFixture f(Place("props/barrel", "[0, 0.6, 12]", R"("ExplosionHitProp": { "explosionMultiplier": 2.5 })") +
                   Probe("Near", "[1.5, 0.6, 12]") + Probe("Twice", "[0, 0.6, 14]", true) +
                   Probe("Far", "[0, 0.6, 17]"));
    ASSERT_TRUE(f.ok);
    auto* barrel = f.Get<ExplosionHitProp>("Barrel");
    ASSERT_NE(barrel, nullptr);
    f.Step(2);
    // Read after the two frames and not taken from the scene text, so that any settling of the
    // barrel is included in the expected offset.
    const Vector3 centre = barrel->GetTransform().Position();
    const float radius = barrel->explosionRadius;  // the barrel is gone once it has exploded
    barrel->SendExplode();
    f.Step(1);
    auto* near = f.Get<ExplosionProbe>("Near");
    ASSERT_EQ(near->calls.size(), 1u);
    // With the probe 1.5 units to the side, the force is about 1.5 × 2.5 = 3.75 along x and
    // nothing along z. It grows with distance, as the offset is not normalised.
    const Vector3 expected = (near->GetTransform().Position() - centre) * 2.5f;
    EXPECT_NEAR(near->calls[0].force.x, expected.x, 1e-4);
    EXPECT_NEAR(near->calls[0].force.z, expected.z, 1e-4);
    EXPECT_NEAR(engine::Magnitude(near->calls[0].epicenter - centre), 0, 1e-5);
    EXPECT_EQ(near->calls[0].radius, radius);
    // One call per collider in range; nothing beyond the radius.
    EXPECT_EQ(f.Get<ExplosionProbe>("Twice")->calls.size(), 2u);
    EXPECT_TRUE(f.Get<ExplosionProbe>("Far")->calls.empty());
}

TEST(Barrel, AnExplosionReachesNoMoreCollidersThanTheLevelsBuffer) {
    std::string probes;
    // The probes stand at x = 0.8, 1.3, 1.8 and so on up to 3.3, so their order by number is also
    // their order by distance from the barrel at x = 0.
    for (int i = 0; i < 6; ++i) probes += Probe("P" + std::to_string(i), "[" + std::to_string(0.8 + 0.5 * i) + ", 3, 20]");
    PropsFixture f(probes);
    ASSERT_TRUE(f.ok);
    // Must be set before the barrel is spawned, which already has its buffer of this size when the
    // spawn returns.
    f.Level().explosionBufferSize = 3;
    // In the air, so that the ground lies beyond the probes.
    auto* barrel = f.Spawn<ExplosionHitProp>("props/barrel", Vector3(0, 3, 20));
    ASSERT_NE(barrel, nullptr);
    EXPECT_EQ(barrel->BufferSize(), 3u);
    f.Step(2);
    barrel->SendExplode();
    f.Step(1);
    // The barrel itself takes one slot; the two nearest probes the others.
    std::vector<size_t> calls;
    for (int i = 0; i < 6; ++i) calls.push_back(f.Get<ExplosionProbe>("P" + std::to_string(i))->calls.size());
    EXPECT_EQ(calls, (std::vector<size_t>{1, 1, 0, 0, 0, 0}));
}

TEST(Barrel, AChainOfFiveExplodesOneFuseApart) {
    std::string row;
    // Barrels stand 3 units apart at z = 12, 15, 18, 21 and 24. A blast has to reach the next
    // barrel but not the one 6 units away, or two of them would burn together and explode without
    // a fuse between them.
    for (int i = 0; i < 5; ++i) row += Place("props/barrel", "[3, 0.6, " + std::to_string(12 + 3 * i) + "]", kStill);
    PropsFixture f(row);
    ASSERT_TRUE(f.ok);
    std::vector<ExplosionHitProp*> barrels = f.Level().Object().GetComponentsInChildren<ExplosionHitProp>();
    ASSERT_EQ(barrels.size(), 5u);
    f.Step(2);
    // Taken from the second barrel, since the first explodes by request without waiting for its
    // fuse, and read before any barrel is destroyed.
    const double fuse = barrels[1]->timeToExplosion, frame = f.World().GetTime().FixedFrameTime();
    // The request waits for the next frame, so the callbacks that ExplosionTimes subscribes
    // afterwards still catch this first explosion.
    barrels[0]->SendExplode();
    const std::vector<double> times = ExplosionTimes(f, barrels);
    ASSERT_EQ(times.size(), 5u);
    for (size_t i = 1; i < times.size(); ++i) {
        EXPECT_GT(times[i] - times[i - 1], fuse - frame - 1e-6) << i;
        EXPECT_LT(times[i] - times[i - 1], fuse + frame + 1e-6) << i;
    }
}

TEST(Barrel, ABurningBarrelExplodesAtOnceOnlyAgainstItsTriggerLayers) {
    const struct { const char* layer; bool explodes; } cases[] = {
        {"Default", true}, {"Enemy", true}, {"Prop", true}, {"Ragdoll", false}, {"Camera", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layer);
        // The block is 6 units to the side and never touches the barrel by itself. The contact is
        // handed over by the direct call below, so only the block's layer differs between cases.
        PropsFixture f(Place("props/barrel", "[3, 0.6, 12]") + "," + Block("Thing", "Untagged", c.layer, "[-3, 0.5, 12]"));
        ASSERT_TRUE(f.ok);
        auto* barrel = f.Get<ExplosionHitProp>("Barrel");
        f.Step(2);
        barrel->SendIgnite();
        f.Step(1);
        ASSERT_EQ(barrel->CurrentState(), State::Ignite);
        barrel->OnCollisionEnter(CollisionWith(*f.InLevel("Thing")->GetComponent<engine::Collider>(), Vector3(0, 0, 1)));
        // Read straight after the contact with no frame in between: the change is immediate, and
        // the barrel still exists to be asked.
        EXPECT_EQ(barrel->CurrentState() == State::Explode, c.explodes);
    }
}

TEST(Barrel, AnExplosionThrowsCratesKnocksOutEnemiesBreaksWallsAndIgnitesBarrels) {
    // Distances from the exploding barrel at z = 20 are 2 for the crate, 2.5 for the other barrel
    // and 3 for both the enemy and the wall.
    PropsFixture f(Place("props/barrel", "[0, 0.6, 20]") + Place("props/crate", "[2, 0.5, 20]") +
                   Place("props/barrel", "[-2.5, 0.6, 20]") + Place("enemies/standing", "[0, 0, 23]") +
                   Place("props/wall", "[0, 0, 17]"));
    ASSERT_TRUE(f.ok);
    std::vector<ExplosionHitProp*> barrels = f.Level().Object().GetComponentsInChildren<ExplosionHitProp>();
    ASSERT_EQ(barrels.size(), 2u);
    auto* crate = f.Get<Game::Props::DefaultProp>("Crate");
    auto* enemy = f.Level().Object().GetComponentInChildren<Game::Enemies::EnemyBehaviour>();
    auto* wall = f.Level().Object().GetComponentInChildren<FractureWall>();
    ASSERT_TRUE(crate && enemy && wall);
    f.StepSeconds(0.3);
    barrels[0]->SendExplode();
    f.Step(1);
    EXPECT_TRUE(crate->IsHit());
    EXPECT_FALSE(enemy->IsEnemyAlive());
    EXPECT_TRUE(barrels[1]->IsHit());
    EXPECT_EQ(barrels[1]->CurrentState(), State::Ignite);
    // The hit flags are set in the frame of the explosion, while the crate's speed and the wall's
    // break are read after a few more frames of physics.
    f.StepSeconds(0.1);
    EXPECT_GT(engine::Magnitude(crate->GetComponent<engine::RigidBody>()->Velocity()), 1);
    EXPECT_TRUE(wall->firstPunch);
}

TEST(BlinkMaterial, BlinksSpeedUpTowardsTheEndOfTheFuseAndStopWithIt) {
    // At a steady 2 blinks a second, 1.2 s holds 2.4, and the one under way counts as the third.
    // In the second case, at least 4 shows that the rate rises above its start, and at most 7 that
    // it does not begin at 10 a second, which would give about 12.
    const struct { float start, end; int minBlinks, maxBlinks; } cases[] = {
        {2, 2, 3, 3},    // 1.2 s at half a second a blink
        {2, 10, 4, 7},   // the period shrinks from 0.5 s to 0.1 s
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end);
        PropsFixture f(Place("props/barrel", "[3, 0.6, 12]",
                             kStill + R"(, "BlinkMaterial": { "startBlinkFrequency": )" + std::to_string(c.start) +
                                 R"(, "endBlinkFrequency": )" + std::to_string(c.end) + " }"));
        ASSERT_TRUE(f.ok);
        auto* barrel = f.Get<ExplosionHitProp>("Barrel");
        auto* blink = f.Get<Game::Props::BlinkMaterial>("Barrel");
        ASSERT_TRUE(barrel && blink);
        auto* body = blink->renderer.Get();
        // The colour at rest has to be taken before ignition, while nothing blinks yet.
        const engine::Color rest = body->GetColor();
        f.Step(2);
        barrel->SendIgnite();
        f.Step(1);
        EXPECT_TRUE(blink->IsBlinking());
        bool changed = false;
        int blinks = 0;
        engine::Ref<ExplosionHitProp> burning = barrel;
        while (burning && burning->CurrentState() == State::Ignite) {
            // Gathered over all burning frames, because a single frame may fall where the colour
            // is back at rest.
            changed |= body->GetColor() != rest;
            // Read before each step, so the last value kept is from the final burning frame. After
            // the explosion the component goes with its barrel and can no longer be asked.
            blinks = blink->BlinkCount();
            f.Step(1);
        }
        EXPECT_TRUE(changed);
        EXPECT_GE(blinks, c.minBlinks);
        EXPECT_LE(blinks, c.maxBlinks);
    }
}

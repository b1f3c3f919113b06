// The small physics components of level and character templates: speed cap, forward mover,
// per-frame stop, the collider stretched between two points, and the height controller of the
// drag handler passing over props.

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/physics/height_controller.h"
#include "services/input/lite_input_rigidbody.h"
#include "test_world.h"

using engine::Vector3;

namespace {

// A free body without gravity carrying the component under test (inline JSON fragment).
engine::SceneObject* SpawnBody(TestWorld& w, const std::string& component, const std::string& extra = "") {
    // `extra` is spliced in between the name and the component list, so it must be empty or a
    // complete member ending in its own comma, such as `"rotation": [0, 90, 0],`. Without gravity,
    // velocities change only through the component under test or the test itself.
    return w.Spawn(R"({ "name": "Body", )" + extra + R"( "components": [
        { "type": "RigidBody", "useGravity": false }, { "type": "SphereCollider", "radius": 0.5 }, )" +
                   component + " ] }");
}

// Each of the n frames lasts exactly one fixed step. The length is read at the call, so a test
// that changes fixedDeltaTime beforehand still gets one physics step per frame.
void PhysicsSteps(TestWorld& w, int n = 1) { w.Step(n, w.Time().fixedDeltaTime); }

// The tolerance bounds the length of the difference vector, not each axis on its own.
void ExpectVec(Vector3 got, Vector3 want, const char* what, float tolerance = 1e-4f) {
    EXPECT_LT(glm::length(got - want), tolerance)
        << what << ": (" << got.x << ", " << got.y << ", " << got.z << ") vs (" << want.x << ", " << want.y << ", " << want.z << ")";
}

struct VelocityCase {
    Vector3 in, out;
};

// Each case's velocity, given to a body with a VelocityClamp of `cap`, is `out` after one step.
void ExpectClamped(const char* cap, std::span<const VelocityCase> cases, float tolerance) {
    for (const VelocityCase& c : cases) {
        TestWorld w;
        engine::SceneObject* o =
            SpawnBody(w, std::string(R"({ "type": "VelocityClamp", "maxVelocity": )") + cap + " }");
        ASSERT_NE(o, nullptr);
        auto* rb = o->GetComponent<engine::RigidBody>();
        rb->SetVelocity(c.in);
        PhysicsSteps(w);
        ExpectVec(rb->Velocity(), c.out, "velocity after one step", tolerance);
    }
}

}  // namespace

TEST(VelocityClamp, ShortensFasterBodiesToTheCapKeepingTheirDirectionAndLeavesSlowerOnesAlone) {
    const VelocityCase cases[] = {
        {{3, 4, 0}, {3, 4, 0}},      // 5 u/s under the cap of 10
        {{0, 0, -10}, {0, 0, -10}},  // at the cap
        {{30, 40, 0}, {6, 8, 0}},    // 50 u/s: same direction, length 10
        {{0, -20, 0}, {0, -10, 0}},
    };
    ExpectClamped("10", cases, 1e-3f);
}

TEST(VelocityClamp, ACapBelowOneUnitASecondHoldsTheSpeedItselfNotItsSquare) {
    const VelocityCase cases[] = {
        {{0.3f, 0.4f, 0}, {0.3f, 0.4f, 0}},  // at the cap of 0.5
        {{0, 0.45f, 0}, {0, 0.45f, 0}},      // a body below it keeps its velocity
        {{0.6f, 0, 0}, {0.5f, 0, 0}},        // above the cap, though its square is below it
        {{0, 0, -0.8f}, {0, 0, -0.5f}},
    };
    ExpectClamped("0.5", cases, 1e-4f);
}

TEST(VelocityMove, DrivesTheBodyAlongItsForwardAxisAtAStepLengthDependentSpeed) {
    // Two step lengths tell a speed that scales with the step from a constant one: 100 × 0.02
    // gives 2 units per second, 100 × 0.01 gives 1.
    for (const float step : {0.02f, 0.01f}) {
        TestWorld w;
        // Set before the spawn, so the component never runs with another step length, and
        // PhysicsSteps picks up the same value.
        w.Time().fixedDeltaTime = step;
        engine::SceneObject* o = SpawnBody(w, R"({ "type": "VelocityMove", "forceMult": 100 })", R"("rotation": [0, 90, 0],)");
        ASSERT_NE(o, nullptr);
        auto* rb = o->GetComponent<engine::RigidBody>();
        // The expected speed has no factor for the number of steps, so a speed that built up from
        // step to step would fail here.
        PhysicsSteps(w, 2);
        // Turned 90° about up, the object faces +X; 100 × step units per second.
        ExpectVec(rb->Velocity(), {100 * step, 0, 0}, "velocity", 1e-3f);
    }
}

TEST(ResetVelocity, StopsTheBodyEveryFrameSoAPushMovesItOnlyUntilTheNextFrame) {
    TestWorld w;
    engine::SceneObject* o = SpawnBody(w, R"({ "type": "ResetVelocity" })");
    ASSERT_NE(o, nullptr);
    auto* rb = o->GetComponent<engine::RigidBody>();
    const float dt = w.Time().fixedDeltaTime;

    rb->SetVelocity(Vector3(10, 0, 0));
    rb->SetAngularVelocity(Vector3(0, 90, 0));
    PhysicsSteps(w);  // the step runs before the frame's update
    ExpectVec(rb->Position(), {10 * dt, 0, 0}, "moved during the frame's step");
    ExpectVec(rb->Velocity(), {0, 0, 0}, "stopped by the frame's update");
    ExpectVec(rb->AngularVelocity(), {0, 0, 0}, "spin stopped too");
    // Three more steps without any displacement confirm that the body itself is at rest, not just
    // that its velocity reads zero.
    PhysicsSteps(w, 3);
    ExpectVec(rb->Position(), {10 * dt, 0, 0}, "and stays");

    rb->AddForce(Vector3(0, 0, 5), engine::ForceMode::VelocityChange);
    // The push is 5 units per second, so three steps carry the body 5 × 3 × dt = 15 × dt. If the
    // stop ran after each physics step instead of once a frame, z would end at 5 × dt.
    w.Step(1, 3 * dt);  // one frame holding three steps: the push acts through all of them
    ExpectVec(rb->Position(), {10 * dt, 0, 15 * dt}, "three steps of the push");
    ExpectVec(rb->Velocity(), {0, 0, 0}, "then stopped");
}

TEST(ColliderController, SpansItsTwoPointsWithItsUpAxisAndAQuarterOfTheirDistanceAsHeightScale) {
    TestWorld w;
    // The stick's x and z scales differ from 1 and from each other, so overwriting or swapping
    // them would show. The capsule is 4 high, which is why a quarter of the distance is the right
    // scale: 8 units apart gives 2, and 4 × 2 spans the 8 units again.
    engine::SceneObject* root = w.Spawn(R"({
      "name": "Setup",
      "children": [
        { "name": "A", "position": [1, 2, 3] },
        { "name": "B", "position": [9, 2, 3] },
        { "name": "Stick", "scale": [0.5, 1, 0.75], "components": [
            { "type": "RigidBody", "isKinematic": true },
            { "type": "CapsuleCollider", "radius": 0.5, "height": 4 },
            { "type": "ColliderController", "startPos": { "ref": "A" }, "endPos": { "ref": "B" } } ] }
      ] })");
    ASSERT_NE(root, nullptr);
    engine::Transform& stick = *root->GetTransform().Find("Stick");
    // Stretched at creation, before any step.
    ExpectVec(stick.LocalScale(), {0.5f, 2, 0.75f}, "8 units apart: height scale 2, the rest kept");
    ExpectVec(stick.Position(), {5, 2, 3}, "centred between the points");
    ExpectVec(stick.Up(), {1, 0, 0}, "up along A→B");

    // B now stands straight above A at a distance of 4, which changes all three results at once:
    // scale 4 / 4 = 1, centre (1, 4, 3), and up along +Y.
    root->GetTransform().Find("B")->SetPosition(Vector3(1, 6, 3));
    PhysicsSteps(w);
    ExpectVec(stick.LocalScale(), {0.5f, 1, 0.75f}, "follows the points each step");
    ExpectVec(stick.Position(), {1, 4, 3}, "new centre");
    ExpectVec(stick.Up(), {0, 1, 0}, "upright");
    // The body keeps a position of its own, so a controller that moved only the transform would
    // leave the collider behind in the simulation.
    ExpectVec(stick.Object().GetComponent<engine::RigidBody>()->Position(), {1, 4, 3}, "the body moved with it");
}

TEST(HeightController, LowersTheDraggedBodyToTheLowestPropAndLiftsItBackWhenAnyPropLeaves) {
    TestWorld w;
    // The pixel distances below rely on this width: with the multiplier of 10, 1000 px stand for
    // 10 units, so 100 px move the body by 1 unit.
    w.SetScreen(1000, 1000);
    // The body rides at height 1 with a tall sensor below and above it; two props overlap in x,
    // one at 0.5 and one at 0.3. Dragging right carries the sensor over A, then B, then past A.
    engine::SceneObject* root = w.Spawn(R"({
      "name": "Rig",
      "components": [ { "type": "LiteInputPlinth", "handlers": [ { "ref": "Body#LiteInputRigidbody" } ] } ],
      "children": [
        { "name": "Body", "position": [0, 1, 0], "components": [
            { "type": "RigidBody", "isKinematic": true },
            { "type": "SphereCollider", "radius": 0.1 },
            { "type": "LiteInputRigidbody", "allTimeWork": true, "multiplier": 10, "smooth": 1,
              "rb": { "ref": "Body#RigidBody" } } ],
          "children": [ { "name": "Sensor", "components": [
              { "type": "BoxCollider", "isTrigger": true, "size": [0.5, 6, 0.5] },
              { "type": "HeightController", "inputRigidbody": { "ref": "Body#LiteInputRigidbody" } } ] } ] },
        { "name": "PropA", "tag": "Prop", "position": [2, 0.5, 0], "components": [
            { "type": "RigidBody", "isKinematic": true }, { "type": "BoxCollider", "size": [1, 0.2, 1] } ] },
        { "name": "PropB", "tag": "Prop", "position": [2.6, 0.3, 0], "components": [
            { "type": "RigidBody", "isKinematic": true }, { "type": "BoxCollider", "size": [1, 0.2, 1] } ] },
        { "name": "NotAProp", "position": [-2, 0, 0], "components": [
            { "type": "RigidBody", "isKinematic": true }, { "type": "BoxCollider", "size": [1, 0.2, 1] } ] }
      ] })");
    ASSERT_NE(root, nullptr);
    auto* height = root->GetTransform().Find("Body/Sensor")->Object().GetComponent<Game::HeightController>();
    engine::RigidBody* body = root->GetTransform().Find("Body")->Object().GetComponent<engine::RigidBody>();
    // The base height comes from where the body was spawned, and the current height starts out
    // equal to it.
    EXPECT_EQ(height->baseY, 1.0f);
    EXPECT_EQ(height->currentY, 1.0f);

    // Left first, over the untagged box: nothing changes.
    w.Script().Press({500, 500});
    PhysicsSteps(w);
    // 200 px to the left is 2 units, which puts the sensor right on the untagged box centred at x
    // = -2. The tall sensor overlaps it in height too, so only the missing tag can keep the height
    // unchanged.
    w.Script().MoveTo({300, 500}, 10);
    PhysicsSteps(w, 12);
    EXPECT_EQ(height->currentY, 1.0f) << "an untagged collider is ignored";
    EXPECT_NEAR(body->Position().y, 1.0f, 1e-5f);

    // Then right in steps of 0.05 units up to x = 4, noting the controller's and the body's
    // height after each frame (one physics step each).
    struct Sample {
        float currentY, bodyY;
    };
    std::vector<Sample> samples;
    // The sensor reaches 0.25 to each side. It meets A (x 1.5 to 2.5) near x = 1.25 and B (2.1 to
    // 3.1) near 1.85, leaves A near 2.75 and B near 3.35. The sweep to x = 4 therefore covers two
    // entries and two exits, in that order.
    for (int px = 305; px <= 900; px += 5) {
        w.Script().MoveTo({float(px), 500});
        PhysicsSteps(w);
        samples.push_back({height->currentY, body->Position().y});
    }
    std::vector<float> heights;
    for (size_t i = 1; i < samples.size(); ++i) {
        // Only frames in which the controller's height changed are kept, so `heights` ends up as
        // the sequence of distinct levels, however many frames each one lasted.
        if (samples[i].currentY == samples[i - 1].currentY) continue;
        heights.push_back(samples[i].currentY);
        // The next line reads the following sample. A change in the very last frame would have
        // none, so the test ends here instead of reading past the vector.
        ASSERT_LT(i + 1, samples.size());
        EXPECT_NEAR(samples[i + 1].bodyY, samples[i].currentY, 1e-5f) << "the body follows at the next step";
    }
    ASSERT_EQ(heights.size(), 3u) << "down to A, down to B, back up when A leaves (B leaving changes nothing)";
    EXPECT_NEAR(heights[0], 0.5f, 1e-5f);
    EXPECT_NEAR(heights[1], 0.3f, 1e-5f);
    EXPECT_NEAR(heights[2], 1.0f, 1e-5f) << "the first prop leaving restores the base at once, B still inside";
    EXPECT_NEAR(body->Position().y, 1.0f, 1e-5f);
    // 400 px right of the press point is 4 units, so the height changes did not disturb the
    // horizontal drag.
    EXPECT_NEAR(body->Position().x, 4.0f, 1e-4f);
}

TEST(PhysicsHelpers, MissingBodiesAndReferencesLogOneLineNamingTheObjectAndDoNothing) {
    TestWorld w;
    // Created before the spawn so that messages logged while the components are being set up are
    // captured as well.
    engine::LogCapture log;
    engine::SceneObject* root = w.Spawn(R"({
      "name": "Broken",
      "components": [ { "type": "VelocityClamp" }, { "type": "ResetVelocity" }, { "type": "ColliderController" },
                      { "type": "LiteInputPlinth", "handlers": [ null ] }, { "type": "LiteInputRigidbody", "allTimeWork": true },
                      { "type": "HeightController" }, { "type": "VelocityMove" } ] })");
    ASSERT_NE(root, nullptr);
    // Three frames give a component that complains in every update the chance to repeat itself,
    // which the count below would reveal.
    w.Step(3, w.Time().fixedDeltaTime);
    for (const char* what : {"Broken: VelocityClamp needs a RigidBody", "Broken: ResetVelocity needs a RigidBody",
                             "Broken: ColliderController needs startPos and endPos",
                             "Broken: LiteInputPlinth.handlers[0] names no handler", "Broken: LiteInputRigidbody.rb names no body",
                             "Broken: HeightController.inputRigidbody names no handler", "Broken: VelocityMove needs a RigidBody"}) {
        EXPECT_TRUE(log.Contains(what)) << what;
    }
    // Seven different messages were found above, so a total of seven means that none was repeated
    // and no other error was logged.
    EXPECT_EQ(log.Count(engine::LogType::Error), 7) << "once each, not every frame";
    EXPECT_EQ(root->GetTransform().Position(), Vector3(0, 0, 0));
}

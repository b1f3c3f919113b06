// The drag handler on a small rig: a plinth sharing one reader between two handlers, a body
// bounded by a circle and an axis constraint, moved by the scripted pointer one physics step per
// frame.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/rigid_body.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "services/input/lite_input.h"
#include "services/input/lite_input_plinth.h"
#include "services/input/lite_input_rigidbody.h"
#include "test_world.h"

using engine::Vector2;
using engine::Vector3;
using Services::Input::LiteInputRigidbody;

namespace {

// 1000 px screen, multiplier 10: 100 px of drag are one world unit. The body is bounded to 3
// units around the centre and to ±1 along z.
constexpr const char* kRig = R"({
  "name": "Rig",
  "children": [
    { "name": "Plinth", "components": [ { "type": "LiteInputPlinth",
        "handlers": [ { "ref": "Body#LiteInputRigidbody" }, { "ref": "Other#LiteInputRigidbody" } ] } ] },
    { "name": "Centre", "position": [0, 0, 0] },
    { "name": "Body", "position": [0, 1, 0], "components": [
        { "type": "RigidBody", "isKinematic": true },
        { "type": "SphereCollider", "radius": 0.2 },
        { "type": "LiteInputRigidbody", "allTimeWork": true, "multiplier": 10, "smooth": 1,
          "rb": { "ref": "Body#RigidBody" } },
        { "type": "LiteCircleConstraint", "center": { "ref": "Centre" }, "radius": 3 },
        { "type": "LiteAxisConstraint", "center": { "ref": "Centre" }, "axis": "Z", "minValue": -1, "maxValue": 1 } ] },
    { "name": "Other", "position": [10, 1, 0], "components": [
        { "type": "RigidBody", "isKinematic": true },
        { "type": "SphereCollider", "radius": 0.2 },
        { "type": "LiteInputRigidbody", "allTimeWork": true, "multiplier": 10, "smooth": 1,
          "rb": { "ref": "Other#RigidBody" } } ] }
  ] })";

// Spawns kRig and looks up the components the tests drive. When the spawn fails, the constructor
// records the failure and returns with the component pointers null, because a fatal ASSERT cannot
// be used in a constructor. That is why each test using Rig asserts body before touching it.
struct Rig {
    explicit Rig(TestWorld& w) : w(w) {
        // Drags are measured in screen heights, so with 1000 px a drag of 100 px reads as 0.1, and
        // the multiplier of 10 makes that 1 unit. Another height would change every expected
        // position below.
        w.SetScreen(1000, 1000);
        root = w.Spawn(kRig);
        EXPECT_NE(root, nullptr);
        if (!root) return;
        body = root->GetTransform().Find("Body")->Object().GetComponent<LiteInputRigidbody>();
        other = root->GetTransform().Find("Other")->Object().GetComponent<LiteInputRigidbody>();
        plinth = root->GetTransform().Find("Plinth")->Object().GetComponent<Services::Input::LiteInputPlinth>();
    }
    // One frame holding exactly one physics step.
    void Step(int n = 1) { w.Step(n, w.Time().fixedDeltaTime); }
    // Read from the physics body the handler drives, not from the scene transform.
    Vector3 BodyAt() const { return body->rb->Position(); }
    Vector3 OtherAt() const { return other->rb->Position(); }

    // A reference, so the TestWorld has to be declared before the Rig in each test and outlive it.
    TestWorld& w;
    // Plain pointers into the spawned scene. Rig does not own or delete them, and they stay null
    // when the spawn fails.
    engine::SceneObject* root = nullptr;
    LiteInputRigidbody* body = nullptr;
    LiteInputRigidbody* other = nullptr;
    Services::Input::LiteInputPlinth* plinth = nullptr;
};

// Compares the length of the difference, so one tolerance covers all three axes together. A miss
// is not fatal: the test goes on and `what` tells which step went wrong.
void ExpectAt(Vector3 got, Vector3 want, const char* what) {
    EXPECT_LT(glm::length(got - want), 1e-4f)
        << what << ": (" << got.x << ", " << got.y << ", " << got.z << ") vs (" << want.x << ", " << want.y << ", " << want.z << ")";
}

}  // namespace

// Both handlers check the same reader in each step, and a check uses up the drag it returns. Body
// comes first in the plinth's list, so it gets the whole drag and Other reads zero.
TEST(LiteInputRigidbody, ADragMovesTheFirstHandlerOfASharedReaderAndSuccessiveDragsAddUp) {
    TestWorld w;
    Rig r(w);
    ASSERT_NE(r.body, nullptr);
    ASSERT_NE(r.plinth->Reader(), nullptr);

    // The press needs a step of its own: the check that first sees the pointer down only stores
    // the point, and later drags are measured from there.
    r.w.Script().Press({500, 500});
    r.Step();
    ExpectAt(r.BodyAt(), {0, 1, 0}, "the step that sees the press moves nothing");

    // From (500, 500) the drag is (0.1, 0.05) screen heights, times 10 gives 1 along x and 0.5
    // along z. That is about 1.12 from the centre and within ±1 along z, so neither constraint
    // cuts it.
    r.w.Script().MoveTo({600, 550});
    r.Step();
    ExpectAt(r.BodyAt(), {1, 1, 0.5f}, "smooth 1: at the target in the same step (x by the horizontal drag, z by the vertical)");
    ExpectAt(r.OtherAt(), {10, 1, 0}, "the second handler of the shared reader gets nothing");

    // The release gets its own step so that the reader sees the pointer up. The next press then
    // anchors at (100, 100) instead of reading as a jump from (600, 550).
    r.w.Script().Release();
    r.Step();
    r.w.Script().Press({100, 100});
    r.Step();
    ExpectAt(r.BodyAt(), {1, 1, 0.5f}, "release and a new press elsewhere move nothing");
    // The drag is (0.05, -0.02), so the target moves by 0.5 along x and -0.2 along z from (1, 1,
    // 0.5).
    r.w.Script().MoveTo({150, 80});
    r.Step();
    ExpectAt(r.BodyAt(), {1.5f, 1, 0.3f}, "the second drag goes on from where the first ended");
    ExpectAt(r.OtherAt(), {10, 1, 0}, "still nothing for the second handler");
}

TEST(LiteInputRigidbody, TheTargetIsBoundByEveryConstraintOnTheObjectInTurn) {
    TestWorld w;
    Rig r(w);
    ASSERT_NE(r.body, nullptr);
    r.w.Script().Press({500, 500});
    r.Step();
    r.w.Script().MoveTo({1000, 500});  // 5 units right: the circle keeps it at 3
    r.Step();
    ExpectAt(r.BodyAt(), {3, 1, 0}, "circle");
    // If the target kept the full 5 units, the pointer would have to come back 2 units before the
    // body followed it again.
    EXPECT_NEAR(r.body->NewPosition().x, 3.0f, 1e-4f) << "the target itself is clamped, not just the body";

    // The drag starts from the clamped x of 3, not from 5. The result also pins the order: with
    // the axis first, (3, 1) would be pulled in to about (2.85, 0.95) instead of (1.54, 1).
    r.w.Script().MoveTo({1000, 1000});  // 5 units forward, to (3, 1, 5)
    r.Step();
    // The circle runs first, pulling (3, 5) in to (9, 15) / √34; then the axis caps z at 1.
    ExpectAt(r.BodyAt(), {9 / std::sqrt(34.0f), 1, 1}, "circle, then axis, in component order");
}

// The drag goes to the target at once, and the body then covers the share `smooth` of the
// remaining gap in each step, at no more than maxVelocity when the clamp is on. The settings are
// changed between steps, so each phase starts from where the last one left the body.
TEST(LiteInputRigidbody, SmoothAndTheVelocityCapSetTheShareOfTheWayCoveredPerStep) {
    TestWorld w;
    Rig r(w);
    ASSERT_NE(r.body, nullptr);
    const float dt = r.w.Time().fixedDeltaTime;

    r.body->smooth = 0;
    r.w.Script().Press({500, 500});
    r.Step();
    r.w.Script().MoveTo({600, 500});
    // Only the first of the three steps carries a drag. The pointer then holds still, so the
    // target stays at 1 and does not grow with the number of steps.
    r.Step(3);
    ExpectAt(r.BodyAt(), {0, 1, 0}, "smooth 0 never moves");
    ExpectAt(r.body->NewPosition(), {1, 1, 0}, "but the target took the drag");

    r.body->smooth = 0.5f;
    r.Step();
    ExpectAt(r.BodyAt(), {0.5f, 1, 0}, "half the way");
    r.Step();
    ExpectAt(r.BodyAt(), {0.75f, 1, 0}, "half the rest");

    // Capped at 2 u/s with 1.25 units to go (62.5 u/s at smooth 1): exactly 2 × dt per step
    // until the body is near enough to cover the rest within the cap.
    r.body->smooth = 1;
    r.body->isClampVelocity = true;
    r.body->maxVelocity = 2;
    r.w.Script().MoveTo({700, 500});  // target 2 units from the start, 1.25 from the body
    r.Step();
    ExpectAt(r.BodyAt(), {0.75f + 2 * dt, 1, 0}, "one capped step");
    r.Step(2);
    ExpectAt(r.BodyAt(), {0.75f + 6 * dt, 1, 0}, "three capped steps");
    // At 0.02 s a step the cap allows 0.04 units. After three steps 1.13 units remain, which takes
    // 29 steps, so 40 leave some to show that the body does not overshoot.
    r.Step(40);
    ExpectAt(r.BodyAt(), {2, 1, 0}, "caught up and stays");

    r.body->maxVelocity = 100;  // under the cap: smooth alone decides
    // 50 px back puts the target at 1.5. Covering 0.5 units in one step means 25 u/s, well below
    // the cap of 100.
    r.w.Script().MoveTo({650, 500});
    r.Step();
    ExpectAt(r.BodyAt(), {1.5f, 1, 0}, "cap above the speed changes nothing");
}

// Here allTimeWork is left out, so the handler starts off. The body is not set kinematic and has
// no gravity, so a velocity could carry it, while nothing pulls it down during the checks.
TEST(LiteInputRigidbody, OffByDefaultUntilOnWhichReanchorsTheTargetAndTheVelocityIsAlwaysZeroed) {
    TestWorld w;
    w.SetScreen(1000, 1000);
    engine::SceneObject* root = w.Spawn(R"({
      "name": "Rig",
      "components": [ { "type": "LiteInputPlinth", "handlers": [ { "ref": "Body#LiteInputRigidbody" } ] } ],
      "children": [
        { "name": "Body", "position": [0, 1, 0], "components": [
            { "type": "RigidBody", "useGravity": false },
            { "type": "SphereCollider", "radius": 0.2 },
            { "type": "LiteInputRigidbody", "multiplier": 10, "smooth": 1, "rb": { "ref": "Body#RigidBody" } } ] }
      ] })");
    ASSERT_NE(root, nullptr);
    auto* handler = root->GetTransform().Find("Body")->Object().GetComponent<LiteInputRigidbody>();
    engine::RigidBody* rb = handler->rb.Get();
    auto step = [&](int n = 1) { w.Step(n, w.Time().fixedDeltaTime); };
    EXPECT_FALSE(handler->IsPlay());

    // Left alone, 5 u/s would carry the body 0.2 units in two steps of 0.02 s. The unchanged
    // position shows that the velocity is cleared before it can move the body.
    rb->SetVelocity(Vector3(5, 0, 0));
    w.Script().Press({500, 500}).MoveTo({600, 500});
    step(2);
    ExpectAt(rb->Position(), {0, 1, 0}, "off: the drag and the pushed velocity move nothing");
    ExpectAt(rb->Velocity(), {0, 0, 0}, "velocity zeroed while off");

    // With smooth 1, a target left at (0, 1, 0) would pull the body straight back in the first
    // step after On.
    rb->SetPosition(Vector3(4, 1, 0));  // moved by something else meanwhile
    handler->On();
    EXPECT_TRUE(handler->IsPlay());
    ExpectAt(handler->NewPosition(), {4, 1, 0}, "On anchors the target at the body");
    step();
    ExpectAt(rb->Position(), {4, 1, 0}, "the reader was not checked while off: the held pointer reads as a press");
    // Measured from 600, where the held pointer was anchored in the step before. Counting from the
    // press at 500 would give 2 units instead of 1.
    w.Script().MoveTo({700, 500});
    step();
    ExpectAt(rb->Position(), {5, 1, 0}, "on: the drag moves it from where it stood");

    // The pointer holds still from here, so the next move comes from the offset alone. Using two
    // axes also shows that the second call keeps what the first one stored.
    handler->MoveY(-0.5f);
    handler->MoveX(0.25f);
    ExpectAt(handler->Offset(), {0.25f, -0.5f, 0}, "pending until the next step");
    step();
    ExpectAt(rb->Position(), {5.25f, 0.5f, 0}, "the offset applies at the next step");
    ExpectAt(handler->Offset(), {0, 0, 0}, "and is cleared");
    step();
    ExpectAt(rb->Position(), {5.25f, 0.5f, 0}, "only once");

    handler->Off();
    w.Script().MoveTo({900, 500});
    step();
    ExpectAt(rb->Position(), {5.25f, 0.5f, 0}, "off again");
}

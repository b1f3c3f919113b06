// The drag components that move the fist's target: the pointer-following controller on the
// real character, the finger-driven body bounded to a circle, the step probe, the spring
// driver and follower, and the constraints that bound them.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/spring_to_target.h"
#include "engine/input/axis_constraint.h"
#include "engine/input/local_position_constraint.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/arm/arm_fixture.h"
#include "game/arm/constrain_controller.h"
#include "game/arm/pinch_circle_constraint.h"
#include "game/arm/pinch_drag_translate_rigidbody.h"
#include "game/arm/punch_arm.h"
#include "game/arm/punch_controller.h"
#include "game/arm/punch_controller_.h"
#include "game/arm/spring_controller.h"
#include "game/arm/spring_follow.h"

using engine::Vector2;
using engine::Vector3;

TEST(PunchController, TheTargetStaysWithinReachAtTheDragHeightAndAFingerAtRestLeavesItInPlace) {
    ArmFixture f;
    f.tw.Step(5);
    auto& controller = f.Get<Game::PunchController>("FistTarget");
    engine::Transform& target = f.Find("FistTarget");
    engine::Transform& centre = *controller.Center;
    controller.DistanceLimit = 1.5f;

    // Pulled far to the right: the target heads for the reach around the shoulder at its drag
    // speed and ends on its edge, at the fist's height.
    const Vector3 grabWorld = target.Position();
    const Vector2 grab = f.Screen(grabWorld);
    f.tw.Script().Press(grab).MoveTo({grab.x + 260, grab.y + 300}, 1);
    f.tw.Step(2);
    Vector3 last = target.Position();
    for (int i = 0; i < 60; ++i) {
        f.tw.Step();
        const Vector3 p = target.Position();
        EXPECT_LE(glm::distance(Vector3(p.x, 0, p.z), Vector3(last.x, 0, last.z)), controller.DragSpeed / 120.0f + 1e-4f)
            << i;
        EXPECT_NEAR(p.y, Game::PunchController::kDragHeight, 1e-5);
        last = p;
    }
    // The reach is measured across the ground: the target has stopped on its edge.
    const Vector3 c = centre.Position();
    EXPECT_LE(glm::distance(Vector3(last.x, 0, last.z), Vector3(c.x, 0, c.z)), 1.5f + 1e-4f);
    EXPECT_GT(glm::distance(Vector3(last.x, 0, last.z), Vector3(c.x, 0, c.z)), 1.0f);
    f.tw.Step(10);
    EXPECT_LT(glm::distance(target.Position(), last), 1e-3f) << "a finger at rest leaves the target where it is";
    // Let go, the target springs back to its rest place beside the character.
    f.tw.Script().Release();
    f.tw.Step(60);
    EXPECT_LT(glm::distance(target.Position(), grabWorld), 1e-3f) << "let go, the target goes back to its rest place";

    // The fist's probe keeps the world's identity rotation whatever turns the fist.
    f.Find("Fist").SetRotation(engine::Euler({20, 70, 5}));
    f.tw.Step(4);
    EXPECT_LT(engine::Angle(f.Find("Fist/Reach").Rotation(), engine::QuatIdentity()), 1e-3f);
}

TEST(PunchControllerProbe, ReportsNoDirectionAtRestAndClampsOnlyWhenAsked) {
    const struct {
        bool isClamp;
        float move;     // units per step
        float measured;
    } cases[] = {{false, 0, 0}, {false, 0.5f, 0.5f}, {true, 0.5f, 0.3f}, {true, 0.05f, 0.1f}, {true, 0.2f, 0.2f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.isClamp << " " << c.move);
        TestWorld tw;
        engine::SceneObject& o = tw.Create("Body");
        auto& rb = o.AddComponent<engine::RigidBody>();
        rb.SetKinematic(true);
        auto& probe = o.AddComponent<Game::PunchController_>();
        probe.isClamp = c.isClamp;
        probe.velocityClamp = {0.1f, 0.3f};
        tw.Step();  // started
        for (int i = 0; i < 3; ++i) {
            rb.MovePosition(rb.Position() + Vector3(c.move, 0, 0));
            tw.World().FixedStep();
        }
        tw.World().FixedStep();  // the probe runs before the step: it sees the last move now
        EXPECT_NEAR(probe.MeasuredDistance(), c.measured, 1e-4);
        EXPECT_EQ(probe.Direction(), c.move > 0 ? Vector3(1, 0, 0) : Vector3(0));
    }
}

namespace {

// A 500 x 500 screen at 120 frames a second, seen by the main camera 10 units above the ground
// plane, looking straight down.
engine::Camera& TopDownCamera(TestWorld& tw) {
    tw.Time().targetFrameRate = 120;
    tw.SetScreen(500, 500);
    engine::SceneObject& cam = tw.Create("Camera");
    cam.SetTag("MainCamera");
    cam.GetTransform().SetPositionAndRotation({0, 10, 0}, engine::Euler({90, 0, 0}));
    return cam.AddComponent<engine::Camera>();
}

// A button on a canvas, far larger than the screen: every press starts on it.
void CoverTheScreenWithAButton(TestWorld& tw) {
    engine::SceneObject& canvas = tw.Create("Canvas");
    canvas.AddComponent<engine::Canvas>();
    engine::SceneObject& b = tw.Create("Button", &canvas.GetTransform());
    b.AddComponent<engine::RectTransform>().sizeDelta = {4000, 4000};
    b.AddComponent<engine::Image>();
    b.AddComponent<engine::Button>();
}

// A camera looking straight down on the ground plane and a dragged body, 10 units below it.
struct PinchRig {
    PinchRig() {
        camera = &TopDownCamera(tw);
        engine::SceneObject& centre = tw.Create("Centre");
        body = &tw.Create("Target");
        auto& rb = body->AddComponent<engine::RigidBody>();
        rb.SetUseGravity(false);
        body->AddComponent<engine::SphereCollider>();
        drag = &body->AddComponent<Pinch::PinchDragTranslateRigidbody>();
        drag->centerPos = &centre.GetTransform();
        drag->radius = 2;
        tw.Step(2);
    }
    TestWorld tw;
    engine::Camera* camera = nullptr;
    engine::SceneObject* body = nullptr;
    Pinch::PinchDragTranslateRigidbody* drag = nullptr;
};

}  // namespace

TEST(PinchDragTranslateRigidbody, FollowsTheFingersMovementInOneStepBoundedToItsCircle) {
    PinchRig rig;
    engine::Transform& t = rig.body->GetTransform();
    const Vector3 s = rig.camera->WorldToScreenPoint({0, 0, 0});
    // One unit on the ground is this many pixels.
    const float ppu = rig.camera->WorldToScreenPoint({1, 0, 0}).x - s.x;
    rig.tw.Script().Press({s.x, s.y}).MoveTo({s.x + ppu, s.y}, 1);
    rig.tw.Step(2);
    EXPECT_TRUE(rig.drag->TargetSet());
    // The physics step after the move carries the body the whole way (damping -1).
    const int64_t steps = rig.tw.World().Get<engine::PhysicsWorld>().StepCount();
    while (rig.tw.World().Get<engine::PhysicsWorld>().StepCount() == steps) rig.tw.Step();
    EXPECT_NEAR(t.Position().x, 1, 1e-3);
    EXPECT_NEAR(t.Position().z, 0, 1e-3);
    // Far beyond the circle: the body stops on it.
    rig.tw.Script().MoveTo({s.x + 5 * ppu, s.y}, 1);
    rig.tw.Step(8);
    EXPECT_NEAR(t.Position().x, 2, 1e-3);
    // Released: the drag ends and the body keeps no velocity.
    rig.tw.Script().Release();
    rig.tw.Step(3);
    EXPECT_FALSE(rig.drag->TargetSet());
    EXPECT_EQ(rig.body->GetComponent<engine::RigidBody>()->Velocity(), Vector3(0));
}

TEST(PinchDragTranslateRigidbody, APressThatStartsOnAButtonDragsNothing) {
    PinchRig rig;
    CoverTheScreenWithAButton(rig.tw);
    rig.tw.Step();
    engine::Transform& t = rig.body->GetTransform();
    const Vector3 s = rig.camera->WorldToScreenPoint({0, 0, 0});
    const float ppu = rig.camera->WorldToScreenPoint({1, 0, 0}).x - s.x;
    rig.tw.Script().Press({s.x, s.y}).MoveTo({s.x + ppu, s.y}, 4);
    rig.tw.Step(10);
    EXPECT_FALSE(rig.drag->TargetSet()) << "the press is the button's";
    EXPECT_NEAR(glm::distance(t.Position(), Vector3(0.0f)), 0, 1e-4);
    rig.tw.Script().Release();
    rig.tw.Step(2);
}

TEST(PinchDragTranslateRigidbody, DampingClosesAShareOfTheGapEachStep) {
    PinchRig rig;
    rig.drag->damping = 10;
    engine::Transform& t = rig.body->GetTransform();
    const Vector3 s = rig.camera->WorldToScreenPoint({0, 0, 0});
    const float ppu = rig.camera->WorldToScreenPoint({1, 0, 0}).x - s.x;
    rig.tw.Script().Press({s.x, s.y}).MoveTo({s.x + ppu, s.y}, 1);
    rig.tw.Step(2);
    auto& physics = rig.tw.World().Get<engine::PhysicsWorld>();
    const float share = 1 - std::exp(-10 * rig.tw.Time().fixedDeltaTime);
    float gap = 1;
    for (int k = 0; k < 3; ++k) {
        const int64_t steps = physics.StepCount();
        while (physics.StepCount() == steps) rig.tw.Step();
        gap *= 1 - share;
        EXPECT_NEAR(1 - t.Position().x, gap, 2e-3) << k;
    }
}

TEST(PinchCircleConstraint, ClampsOnlyAcrossItsAxis) {
    const struct {
        Axis axis;
        Vector3 in, out;
        bool clamped;
    } cases[] = {
        {Axis::Y, {3, 5, 4}, {1.2f, 5, 1.6f}, true},   // the height stays, the horizontal distance is cut to 2
        {Axis::Y, {2, -7, 0}, {2, -7, 0}, false},      // on the circle: left alone
        {Axis::Y, {0, 9, 0.5f}, {0, 9, 0.5f}, false},
        {Axis::X, {8, 0, 4}, {8, 0, 2}, true},         // along X anything goes
        {Axis::Z, {0, 3, -9}, {0, 2, -9}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.axis) << " " << c.in.x << "," << c.in.y << "," << c.in.z);
        TestWorld tw;
        engine::SceneObject& centre = tw.Create("Centre");
        engine::SceneObject& o = tw.Create("Target");
        auto& k = o.AddComponent<Pinch::PinchCircleConstraint>();
        k.center = &centre.GetTransform();
        k.radius = 2;
        k.constraintAxis = c.axis;
        tw.Step();
        o.GetTransform().SetPosition(c.in);
        tw.Step();
        EXPECT_NEAR(glm::distance(o.GetTransform().Position(), c.out), 0, 1e-4);
        EXPECT_EQ(k.isConstrain, c.clamped);
    }
}

TEST(TouchConstraints, ClampAfterTheUpdatesAndTellTheDragWhetherAnyDid) {
    TestWorld tw;
    engine::SceneObject& centre = tw.Create("Centre");
    centre.GetTransform().SetPosition({0, 1, 0});
    engine::SceneObject& o = tw.Create("Target");
    o.AddComponent<engine::RigidBody>().SetUseGravity(false);
    auto& drag = o.AddComponent<Pinch::PinchDragTranslateRigidbody>();
    auto& axis = o.AddComponent<engine::AxisConstraint>();
    axis.center = &centre.GetTransform();
    axis.axis = {0, 2, 0};  // any length
    axis.minimum = -0.5f;
    axis.maximum = 0.5f;
    auto& local = o.AddComponent<engine::LocalPositionConstraint>();
    local.minimum = {-3, 0, -3};
    local.maximum = {3, 0, 3};
    auto& circle = o.AddComponent<Pinch::PinchCircleConstraint>();
    circle.center = &centre.GetTransform();
    circle.radius = 10;
    o.AddComponent<ConstrainController>();
    tw.Step();

    const struct {
        Vector3 in, out;
        bool axisClamped, localClamped;
    } cases[] = {
        {{1, 1.5f, 2}, {1, 1.5f, 2}, false, false},   // on the axis range's edge, inside the box
        {{1, 2.5f, 2}, {1, 1.5f, 2}, true, false},
        {{-4, 0, 3}, {-3, 0.5f, 3}, true, true},
        {{2, 1, -3.5f}, {2, 1, -3}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
        o.GetTransform().SetPosition(c.in);
        tw.Step();
        EXPECT_NEAR(glm::distance(o.GetTransform().Position(), c.out), 0, 1e-5);
        EXPECT_EQ(axis.isConstrain, c.axisClamped);
        EXPECT_EQ(local.isConstrain, c.localClamped);
        // The controller reads the constraints as the frame before left them.
        tw.Step();
        EXPECT_EQ(drag.isConstrain, c.axisClamped || c.localClamped);
        tw.Step();
        EXPECT_FALSE(drag.isConstrain);
    }
    circle.radius = 1;
    o.GetTransform().SetPosition({2.5f, 1, 0});
    tw.Step();
    EXPECT_TRUE(circle.isConstrain);
    EXPECT_NEAR(o.GetTransform().Position().x, 1, 1e-5);
    tw.Step();
    EXPECT_TRUE(drag.isConstrain);
}

namespace {

// Ground, a camera looking down at it, a target and a body springing to it.
struct SpringRig {
    SpringRig() {
        camera = &TopDownCamera(tw);
        engine::SceneObject& ground = tw.Create("Ground");
        ground.GetTransform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<engine::BoxCollider>().SetSize({40, 1, 40});
        target = &tw.Create("Target").GetTransform();
        mover = &tw.Create("Mover").GetTransform();
        spring = &mover->Object().AddComponent<engine::SpringToTarget3D>();
        controller = &tw.Create("Driver").AddComponent<Game::SpringController>();
        controller->target = target;
        controller->spring = spring;
        tw.Step(2);
    }
    Vector2 Screen(const Vector3& p) const {
        const Vector3 s = camera->WorldToScreenPoint(p);
        return {s.x, s.y};
    }
    TestWorld tw;
    engine::Camera* camera = nullptr;
    engine::Transform* target = nullptr;
    engine::Transform* mover = nullptr;
    engine::SpringToTarget3D* spring = nullptr;
    Game::SpringController* controller = nullptr;
};

}  // namespace

TEST(SpringController, SpringsTheTargetToTheGroundUnderTheHeldPointerButNotForAButton) {
    SpringRig rig;
    rig.tw.Script().Press(rig.Screen({3, 0, 2})).MoveTo(rig.Screen({-2, 0, 1}), 30);
    rig.tw.Step();
    EXPECT_TRUE(rig.controller->MouseDown());
    EXPECT_NEAR(glm::distance(rig.target->Position(), Vector3(3, Game::SpringController::kTargetHeight, 2)), 0, 1e-3);
    rig.tw.Step(31);
    EXPECT_NEAR(glm::distance(rig.target->Position(), Vector3(-2, 1.4f, 1)), 0, 1e-3);
    rig.tw.StepSeconds(1.5);
    EXPECT_NEAR(glm::distance(rig.mover->Position(), Vector3(-2, 1.4f, 1)), 0, 1e-2);
    rig.tw.Script().Release();
    rig.tw.Step(2);
    EXPECT_FALSE(rig.controller->MouseDown());

    // A press on a button belongs to the UI.
    CoverTheScreenWithAButton(rig.tw);
    rig.tw.Step();
    rig.tw.Script().Press(rig.Screen({4, 0, -4}));
    rig.tw.Step(3);
    EXPECT_FALSE(rig.controller->MouseDown());
    EXPECT_NEAR(glm::distance(rig.target->Position(), Vector3(-2, 1.4f, 1)), 0, 1e-3);
}

TEST(SpringFollow, RestsForItsStartDelayThenPullsTheFollowerToTheTarget) {
    TestWorld tw;
    tw.Time().targetFrameRate = 120;
    engine::Transform& target = tw.Create("Target").GetTransform();
    engine::Transform& follower = tw.Create("Follower").GetTransform();
    engine::Transform& forearm = tw.Create("Forearm").GetTransform();
    engine::Transform& look = tw.Create("LookAt").GetTransform();
    look.SetPosition({0, 0, -5});
    follower.SetPosition({1, 0, 0});
    target.SetPosition({4, 0, 0});
    auto& s = tw.Create("Spring").AddComponent<Game::SpringFollow>();
    s.Target = &target;
    s.Follower = &follower;
    s.ForearmFake = &forearm;
    s.targetLookAt = &look;
    tw.StepSeconds(0.7);
    EXPECT_FALSE(s.CanSpring());
    EXPECT_EQ(follower.Position(), Vector3(1, 0, 0));
    EXPECT_NEAR(forearm.Forward().z, -1, 1e-5) << "the forearm faces its look-at point every frame";
    tw.StepSeconds(0.1);
    EXPECT_TRUE(s.CanSpring());
    EXPECT_EQ(target.Position(), Vector3(1, 0, 0)) << "the spring starts at rest";
    // Now the target moves: the follower swings over and settles on it.
    target.SetPosition({1, 0, 3});
    tw.StepSeconds(0.2);
    EXPECT_GT(follower.Position().z, 0.5f);
    tw.StepSeconds(2);
    EXPECT_NEAR(glm::distance(follower.Position(), Vector3(1, 0, 3)), 0, 1e-2);
    EXPECT_LT(engine::Magnitude(s.Velocity()), 0.05f);
}

TEST(PinchDragTranslateRigidbody, DrivesTheCharactersFistAndStretchesItsArmInPlaceOfTheController) {
    ArmFixture f;
    f.tw.Step(5);
    engine::SceneObject& target = f.Find("FistTarget").Object();
    target.GetComponent<Game::PunchController>()->SetEnabled(false);
    auto* rb = target.GetComponent<engine::RigidBody>();
    rb->SetKinematic(false);
    rb->SetUseGravity(false);
    auto& drag = target.AddComponent<Pinch::PinchDragTranslateRigidbody>();
    drag.centerPos = f.Find("Mannequin/Hips/Spine/Chest/UpperArm_L");
    drag.radius = 6;
    const Vector3 start = target.GetTransform().Position();
    const Vector2 grab = f.Screen(start);
    f.tw.Script().Press(grab).MoveTo({grab.x + 200, grab.y}, 20);
    f.tw.StepSeconds(0.5);
    // The target went where the finger's movement took it on screen; the fist followed and the
    // arm stretched after it.
    EXPECT_NEAR(f.Screen(target.GetTransform().Position()).x, grab.x + 200, 2);
    EXPECT_LT(glm::distance(f.Find("Fist").Position(), target.GetTransform().Position()), 0.05f);
    EXPECT_GT(f.Find("Mannequin/Hips/Spine/Chest/UpperArm_L/LowerArm_L/ForearmAxis/ArmPivot/FakeArm").LocalPosition().y,
              1.0f);
}

// What a punch reads: the fist's per-frame displacement and direction on the real character,
// steady over frames whatever the frame rate, and the fist never skipping through thin things.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/arm/arm_fixture.h"
#include "game/arm/punch_arm.h"
#include "game/arm/punch_controller.h"

using engine::Vector3;

namespace {

// Counts the contacts its object hears.
struct ContactLog : engine::Behaviour {
    int triggers = 0, collisions = 0;
    void OnTriggerEnter(engine::Collider&) override { ++triggers; }
    void OnCollisionEnter(const engine::Collision&) override { ++collisions; }
};

}  // namespace

TEST(PunchArm, ASteadyDragReadsTheSameVelocityInEveryFrameAt120And60Fps) {
    for (int fps : {120, 60}) {
        SCOPED_TRACE(fps);
        ArmFixture f(fps);
        f.tw.Step(10);
        PunchArm& arm = f.Get<PunchArm>("Fist/Reach");
        engine::Transform& target = f.Find("FistTarget");
        // Grab the target and pull the pointer far to the right: the target runs at DragSpeed
        // towards the point under it, that is DragSpeed / 120 units per frame of the 120 fps target.
        const float speed = f.Get<Game::PunchController>("FistTarget").DragSpeed;
        const engine::Vector2 grab = f.Screen(target.Position());
        f.tw.Script().Press(grab).MoveTo({grab.x + 2000, grab.y}, 1);
        f.tw.Step(2);
        std::vector<float> speeds;
        for (int i = 0; i < fps / 12; ++i) {  // a twelfth of a second of the run
            f.tw.Step();
            if (i < fps / 60) continue;
            speeds.push_back(engine::Magnitude(arm.Velocity()));
            EXPECT_NEAR(arm.Dir.x, 1, 1e-3) << i;
        }
        for (size_t i = 0; i < speeds.size(); ++i) EXPECT_NEAR(speeds[i], speed / 120.0f, 1e-3) << i;
        EXPECT_NEAR(target.Position().y, Game::PunchController::kDragHeight, 1e-5);
    }
}

TEST(PunchArm, AFistAtRestOrCreepingReadsItsForwardAxis) {
    TestWorld tw;
    tw.Time().targetFrameRate = 120;
    engine::SceneObject& fist = tw.Create("Fist");
    fist.GetTransform().SetRotation(engine::Euler({0, 90, 0}));
    PunchArm& arm = fist.AddComponent<PunchArm>();
    tw.Step(6);
    EXPECT_EQ(arm.Velocity(), Vector3(0));
    EXPECT_NEAR(arm.Dir.x, 1, 1e-5);
    // Creeping 0.01 a frame along +Z stays under the 0.1 that turns Dir to the travel.
    for (int i = 0; i < 8; ++i) {
        fist.GetTransform().Translate({0, 0, 0.01f});
        tw.Step();
        EXPECT_NEAR(arm.Dir.x, 1, 1e-5) << i;
    }
    EXPECT_NEAR(arm.Velocity().z, 0.01f, 1e-4);
    // Faster than 0.1 a frame, Dir follows the travel.
    for (int i = 0; i < 6; ++i) {
        fist.GetTransform().Translate({0, 0, 0.15f});
        tw.Step();
        if (i > 2) { EXPECT_NEAR(arm.Dir.z, 1, 1e-5) << i; }
    }
    EXPECT_NEAR(arm.Velocity().z, 0.15f, 1e-4);
}

TEST(PunchArm, ItsDirectionTurnsToTheTravelJustAboveItsThresholdAndNotJustBelow) {
    for (const float share : {0.9f, 1.1f}) {
        SCOPED_TRACE(share);
        TestWorld tw;
        tw.Time().targetFrameRate = 120;
        engine::SceneObject& fist = tw.Create("Fist");
        fist.GetTransform().SetRotation(engine::Euler({0, 90, 0}));  // facing +X
        PunchArm& arm = fist.AddComponent<PunchArm>();
        tw.Step(6);
        for (int i = 0; i < 12; ++i) {
            fist.GetTransform().Translate({0, 0, share * PunchArm::kDirectionTravel});
            tw.Step();
        }
        const bool follows = share > 1;
        EXPECT_NEAR(arm.Dir.z, follows ? 1 : 0, 1e-4);
        EXPECT_NEAR(arm.Dir.x, follows ? 0 : 1, 1e-4);
    }
}

TEST(PunchArm, TheFistNeverSkipsThroughAThinTriggerOrAThinBody) {
    for (bool trigger : {true, false}) {
        SCOPED_TRACE(trigger ? "trigger" : "dynamic body");
        ArmFixture f;
        f.tw.Step(10);
        engine::Transform& target = f.Find("FistTarget");
        const Vector3 from = f.Find("Fist").Position();
        // A sheet 2 cm thick halfway along a jump of 6 units, which the fist's body makes in one
        // physics step (as fast as any drag component can carry the fist).
        engine::SceneObject& sheet = f.tw.Create("Sheet");
        sheet.GetTransform().SetPosition(from + Vector3(3, 0, 0));
        if (!trigger) {
            auto& rb = sheet.AddComponent<engine::RigidBody>();
            rb.SetUseGravity(false);
        }
        auto& box = sheet.AddComponent<engine::BoxCollider>();
        box.SetSize({0.02f, 2, 2});
        box.SetTrigger(trigger);
        ContactLog& log = sheet.AddComponent<ContactLog>();
        f.Get<Game::PunchController>("FistTarget").SetEnabled(false);
        target.SetPosition(from + Vector3(6, 0, 0));
        f.tw.Step(6);
        if (trigger) {
            EXPECT_GE(log.triggers, 1);
        } else {
            EXPECT_GE(log.collisions, 1);
        }
    }
}

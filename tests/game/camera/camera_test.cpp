// The camera rig: following with locks, shakes that never overlap, frozen borders after Unfollow,
// and the lens that keeps the designed width visible.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/math.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "game/camera/camera_constant_width.h"
#include "game/camera/camera_follow.h"
#include "game/camera/camera_shaker.h"
#include "game/camera/camera_world_borders.h"
#include "test_world.h"

using engine::Vector3;

namespace {

// A rig (follower, shaker, camera with borders placer), its two borders and a target to follow.
constexpr const char* kRig = R"({
  "name": "Setup",
  "children": [
    { "name": "Rig", "position": [1, 2, 3], "components": [
        { "type": "CameraFollow", "smooth": 1, "shaker": { "ref": "Rig/Shaker#CameraShaker" },
          "worldBorders": { "ref": "Rig/Shaker/Cam#CameraWorldBorders" } } ],
      "children": [
        { "name": "Shaker", "position": [0, 0.5, 0], "components": [
            { "type": "CameraShaker",
              "punch": { "shakeDuration": 0.2, "shakeStrength": 0.5, "shakeVibrato": 6 },
              "hardPunch": { "shakeDuration": 0.3, "shakeStrength": 0.8, "shakeVibrato": 8 } } ],
          "children": [
            { "name": "Cam", "components": [
                { "type": "Camera" },
                { "type": "CameraWorldBorders", "forward": { "ref": "BorderF#WorldBorder" },
                  "back": { "ref": "BorderB#WorldBorder" } } ] } ] } ] },
    { "name": "BorderF", "components": [ { "type": "WorldBorder" } ] },
    { "name": "BorderB", "components": [ { "type": "WorldBorder" } ] },
    { "name": "Target", "position": [0, 0, 10] }
  ] })";

// Spawns its own copy of the scene in the given world and keeps raw pointers into it, so a Rig
// must not be used after its TestWorld is gone. Each test builds a new pair and starts from the
// authored positions.
struct Rig {
    explicit Rig(TestWorld& w) {
        // The portrait screen is set before the spawn, so the camera never sees another shape.
        w.SetScreen(720, 1280);
        root = w.Spawn(kRig);
        EXPECT_NE(root, nullptr);
        rig = root->GetTransform().Find("Rig")->Object().GetComponent<Game::CameraFollow>();
        target = root->GetTransform().Find("Target");
        borderF = root->GetTransform().Find("BorderF");
    }
    engine::SceneObject* root = nullptr;
    Game::CameraFollow* rig = nullptr;
    engine::Transform* target = nullptr;
    engine::Transform* borderF = nullptr;
};

// Compares by distance, so the error over the three axes together must stay under 1e-4. A mismatch
// is reported without ending the test.
void ExpectNear(const Vector3& a, const Vector3& b, const char* what) {
    EXPECT_LT(glm::length(a - b), 1e-4f) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x
                                         << ", " << b.y << ", " << b.z << ")";
}

}  // namespace

// Follow is never called here, so the offset and rotation are stored but must not reach the
// transform, neither at Set nor in the three frames after it.
TEST(CameraFollow, SetWithNothingToFollowChangesNothing) {
    TestWorld w;
    Rig r(w);
    engine::Transform& t = r.rig->GetTransform();
    const engine::Quaternion rot0 = t.Rotation();
    r.rig->SetOffset(Vector3(0, 9, -7));
    r.rig->SetRotation(Vector3(40, 0, 0));
    r.rig->Set();
    w.Step(3);
    ExpectNear(t.Position(), Vector3(1, 2, 3), "position");
    // A quaternion and its negative are the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(t.Rotation(), rot0)), 1.0f, 1e-5f) << "rotation changed";
}

TEST(CameraFollow, SetJumpsToTheTargetOnUnlockedAxesOnly) {
    // Rig at (1, 2, 3); target at (0, 0, 10) with offset (0, 9, -7) gives (0, 9, 3).
    const struct { bool x, y, z; Vector3 expected; } cases[] = {
        {false, false, false, {0, 9, 3}},
        {true, false, false, {1, 9, 3}},
        {false, true, true, {0, 2, 3}},
        {true, true, true, {1, 2, 3}},  // all locked: only the rotation applies
    };
    // A new world for each row, since a rig already moved by an earlier row would no longer show
    // the authored value on a locked axis.
    for (const auto& c : cases) {
        TestWorld w;
        Rig r(w);
        r.rig->lockX = c.x;
        r.rig->lockY = c.y;
        r.rig->lockZ = c.z;
        r.rig->Follow(r.target);
        r.rig->SetOffset(Vector3(0, 9, -7));
        r.rig->SetRotation(Vector3(40, 0, 0));
        // No frame is stepped before the checks, so Set itself has to move the rig.
        r.rig->Set();
        SCOPED_TRACE(testing::Message() << "locks " << c.x << c.y << c.z);
        ExpectNear(r.rig->GetTransform().Position(), c.expected, "position");
        // Checked for every row, because the locks hold back position only and never the rotation.
        EXPECT_LT(engine::Angle(r.rig->GetTransform().Rotation(), engine::Euler(Vector3(40, 0, 0))), 0.01f);
    }
}

// Each frame covers a quarter of what is left, not of the original distance. On x, with the goal
// at 0, that gives 1, 0.75, 0.5625; on z, with the goal at 2, it gives 3, 2.75, 2.5625. Set is not
// called, as it would jump straight to the goal.
TEST(CameraFollow, SmoothCoversItsShareOfTheWayEachFrame) {
    TestWorld w;
    Rig r(w);
    r.rig->smooth = 0.25f;
    r.rig->Follow(r.target);
    r.rig->SetOffset(Vector3(0, 0, -8));  // target point (0, 0, 2) from (1, 2, 3)
    w.Step(1);
    ExpectNear(r.rig->GetTransform().Position(), Vector3(0.75f, 1.5f, 2.75f), "after one frame");
    w.Step(1);
    ExpectNear(r.rig->GetTransform().Position(), Vector3(0.5625f, 1.125f, 2.5625f), "after two frames");
}

TEST(CameraFollow, UnfollowFreezesTheRigAndItsBorders) {
    TestWorld w;
    Rig r(w);
    r.rig->Follow(r.target);
    r.rig->SetOffset(Vector3(0, 9, -7));
    r.rig->SetRotation(Vector3(40, 0, 0));
    r.rig->Set();
    w.Step(1);
    // While following, the borders ride along with the target.
    const Vector3 borderBefore = r.borderF->Position();
    r.target->SetPosition(r.target->Position() + Vector3(0, 0, 5));
    w.Step(1);
    // With smooth at 1 the rig makes up the target's 5 units in a single frame, so more than 4
    // leaves some margin. This has to hold first, or borders that never move at all would pass the
    // frozen check below.
    ASSERT_GT(r.borderF->Position().z, borderBefore.z + 4) << "the borders should follow while following";

    r.rig->Unfollow();
    // The resting values are read after Unfollow and before the target moves again, so any later
    // change can only come from the rig or borders still following.
    const Vector3 rigAt = r.rig->GetTransform().Position();
    const engine::Quaternion rigRot = r.rig->GetTransform().Rotation();
    const Vector3 borderAt = r.borderF->Position();
    r.target->SetPosition(r.target->Position() + Vector3(3, 0, 20));
    w.Step(5);
    ExpectNear(r.rig->GetTransform().Position(), rigAt, "rig");
    EXPECT_NEAR(std::abs(glm::dot(r.rig->GetTransform().Rotation(), rigRot)), 1.0f, 1e-5f);
    ExpectNear(r.borderF->Position(), borderAt, "forward border");
}

// Projects the placed borders back through the camera. In viewport coordinates x = 0.5 is the
// middle, y = 1 the top edge and y = 0 the bottom edge.
TEST(CameraWorldBorders, BordersSitOnTheTopAndBottomEdgesOfTheViewAtTheTargetsDepth) {
    TestWorld w;
    Rig r(w);
    r.rig->Follow(r.target);
    r.rig->SetOffset(Vector3(0, 9, -7));
    r.rig->SetRotation(Vector3(40, 0, 0));
    r.rig->Set();
    w.Step(1);
    auto* cam = r.root->GetTransform().Find("Rig/Shaker/Cam")->Object().GetComponent<engine::Camera>();
    ASSERT_NE(cam, nullptr);
    const engine::Transform* borderB = r.root->GetTransform().Find("BorderB");
    // Both borders project onto the middle of the view's top and bottom edges.
    const Vector3 top = cam->WorldToViewportPoint(r.borderF->Position());
    const Vector3 bottom = cam->WorldToViewportPoint(borderB->Position());
    EXPECT_NEAR(top.x, 0.5f, 1e-3f);
    EXPECT_NEAR(top.y, 1.0f, 1e-3f);
    EXPECT_NEAR(bottom.x, 0.5f, 1e-3f);
    EXPECT_NEAR(bottom.y, 0.0f, 1e-3f);
    // The camera is pitched by 40 degrees, so an identity rotation shows that the borders do not
    // take on its tilt.
    EXPECT_LT(engine::Angle(r.borderF->Rotation(), engine::QuatIdentity()), 0.01f) << "borders stand upright";
}

TEST(CameraShaker, ASecondShakeCompletesTheFirstAtOnce) {
    TestWorld w;
    Rig r(w);
    auto* shaker = r.rig->shaker.Get();
    ASSERT_NE(shaker, nullptr);
    engine::Transform& t = shaker->GetTransform();
    // Read before any shake starts; it is the reference for every displacement below.
    const Vector3 rest = t.LocalPosition();

    shaker->ShakePunch();
    w.Step(3);
    // Three frames in, the shaker must be away from rest, otherwise the jump back checked next
    // would prove nothing.
    ASSERT_GT(glm::length(t.LocalPosition() - rest), 1e-3f) << "the punch shake should be under way";
    shaker->ShakeHardPunch();
    // No frame passes between the call and this check, so ShakeHardPunch itself must finish the
    // running shake. An offset left over from the first shake would show here.
    ExpectNear(t.LocalPosition(), rest, "the first shake jumps to its end before the second starts");
    EXPECT_TRUE(shaker->IsShaking());

    w.Step(4);
    EXPECT_GT(glm::length(t.LocalPosition() - rest), 1e-3f) << "the hard punch shakes";
    // The hard punch lasts 0.3 s, so 0.35 s more runs past its end.
    w.StepSeconds(0.35);
    EXPECT_FALSE(shaker->IsShaking());
    ExpectNear(t.LocalPosition(), rest, "the shake ends where it started");
}

TEST(CameraConstantWidth, KeepsTheDesignedWidthOrHeightVisible) {
    const float designedAspect = 720.0f / 1280.0f;
    const auto halfTan = [](float fovDegrees) { return std::tan(fovDegrees * engine::kDeg2Rad / 2); };
    // A widthOrHeight of 0 keeps the width and 1 keeps the height. Rows that leave out the last
    // flag get false.
    const struct { int w, h; float widthOrHeight; bool ortho; bool keepHeightWhenWider = false; } cases[] = {
        {720, 1280, 0, false},   // the designed shape: unchanged
        {1280, 720, 0, false},   // wider: the vertical field narrows
        {600, 1300, 0, false},   // taller: it widens
        {1280, 720, 1, false},   // keep the height: unchanged
        {1280, 720, 0, true},    // orthographic, wider: the size shrinks
        {1280, 720, 1, true},
        {1280, 720, 0, false, true},  // wider, keeping the height when wider: unchanged
        {1280, 720, 0, true, true},
        {600, 1300, 0, false, true},  // taller still keeps the width
    };
    for (const auto& c : cases) {
        TestWorld w;
        w.SetScreen(c.w, c.h);
        auto* obj = w.Spawn(std::string(R"({ "name": "Cam", "components": [ { "type": "Camera", "fieldOfView": 60,
            "orthographicSize": 5, "orthographic": )") + (c.ortho ? "true" : "false") +
                            R"( }, { "type": "CameraConstantWidth", "WidthOrHeight": )" +
                            std::to_string(c.widthOrHeight) + R"(, "KeepHeightWhenWider": )" +
                            (c.keepHeightWhenWider ? "true" : "false") + " } ] }");
        ASSERT_NE(obj, nullptr);
        // The lens is read only after a frame has run, giving the component its chance to adjust
        // it.
        w.Step(1);
        auto* cam = obj->GetComponent<engine::Camera>();
        const float aspect = float(c.w) / float(c.h);
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " widthOrHeight " << c.widthOrHeight
                                        << (c.ortho ? " ortho" : " perspective"));
        // The flag matters only on screens wider than designed: 600x1300 has an aspect of 0.46,
        // below 0.5625, so it keeps the width even with the flag set.
        const bool keepsHeight = c.widthOrHeight == 1 || (c.keepHeightWhenWider && aspect > designedAspect);
        if (c.ortho) {
            // The orthographic size is half the visible height. The designed width is 2 * 5 *
            // 0.5625 = 5.625, so at 1280x720 the size has to drop to about 1.58.
            const float visibleWidth = 2 * cam->orthographicSize * aspect;
            if (!keepsHeight) EXPECT_NEAR(visibleWidth, 2 * 5 * designedAspect, 1e-3f);
            else EXPECT_NEAR(cam->orthographicSize, 5, 1e-4f);
        } else if (!keepsHeight) {
            // The horizontal half-angle's tangent is what the designed screen showed.
            EXPECT_NEAR(halfTan(cam->fieldOfView) * aspect, halfTan(60) * designedAspect, 1e-4f);
            // On the designed shape the two aspects are equal, so neither direction check runs and
            // only the width check above applies.
            if (aspect > designedAspect) { EXPECT_LT(cam->fieldOfView, 60); }
            if (aspect < designedAspect) { EXPECT_GT(cam->fieldOfView, 60); }
        } else {
            EXPECT_NEAR(cam->fieldOfView, 60, 1e-3f);
        }
    }
}

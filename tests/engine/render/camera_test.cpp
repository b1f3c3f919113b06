// Camera conversions between world, screen and viewport, and the choice of the main camera.

#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "test_world.h"

using namespace engine;

namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float tol, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

}  // namespace

TEST(Camera, WorldToScreenToWorldRoundTripsForEveryProjectionAndWindowShape) {
    const struct {
        bool ortho;
        int w, h;
    } cases[] = {{false, 540, 960}, {false, 1080, 2400}, {false, 1920, 1080},
                 {true, 540, 960},  {true, 1080, 2400},  {true, 1920, 1080}};
    const Vector3 points[] = {{0, 0, 0}, {3, -1, 12}, {-4, 2.5f, 7}, {0.3f, 8, 30}};
    for (const auto& c : cases) {
        TestWorld tw;
        tw.SetScreen(c.w, c.h);
        SceneObject& o = tw.Create("Camera");
        o.GetTransform().SetPositionAndRotation({0, 9, -7}, Euler({40, 10, 0}));
        auto& cam = o.AddComponent<Camera>();
        cam.orthographic = c.ortho;
        cam.orthographicSize = 6;
        const std::string label = std::string(c.ortho ? "ortho " : "persp ") + std::to_string(c.w) + "x" +
                                  std::to_string(c.h);
        for (const Vector3& p : points) {
            const Vector3 s = cam.WorldToScreenPoint(p);
            ExpectNear(cam.ScreenToWorldPoint(s), p, 2e-3f, label);
            // The ray through the point's pixel passes through the point.
            const Ray r = cam.ScreenPointToRay(s);
            const float along = glm::dot(p - r.origin, r.direction);
            ExpectNear(r.GetPoint(along), p, 2e-3f, label + " ray");
        }
        // The view's centre at depth d lies d units along the camera's forward axis.
        ExpectNear(cam.ViewportToWorldPoint({0.5f, 0.5f, 10}), o.GetTransform().Position() + o.GetTransform().Forward() * 10.0f,
                   1e-4f, label + " centre");
    }
}

TEST(Camera, ScreenPointsArePixelsFromTheBottomLeftWithDepthAlongTheView) {
    TestWorld tw;
    tw.SetScreen(500, 1000);
    SceneObject& o = tw.Create("Camera");
    auto& cam = o.AddComponent<Camera>();  // at the origin looking along +Z, 60° vertical
    const float t = std::tan(30.0f * kDeg2Rad);
    // The top-right corner of the view at depth 10.
    const Vector3 corner{10 * t * 0.5f, 10 * t, 10};
    ExpectNear(cam.WorldToScreenPoint(corner), {500, 1000, 10}, 1e-2f, "top right");
    ExpectNear(cam.ViewportToWorldPoint({0, 0, 10}), {-10 * t * 0.5f, -10 * t, 10}, 1e-4f, "bottom left");
    // A point to the right of the camera appears right of centre: +X is screen right.
    EXPECT_GT(cam.WorldToScreenPoint({1, 0, 5}).x, 250);
    EXPECT_GT(cam.WorldToScreenPoint({0, 1, 5}).y, 500);
}

TEST(Camera, MainCameraIsTheFirstEnabledOneTaggedMainCamera) {
    TestWorld tw;
    EXPECT_EQ(Camera::Main(tw.World()), nullptr);
    SceneObject& untagged = tw.Create("Other");
    untagged.AddComponent<Camera>();
    SceneObject& a = tw.Create("A");
    a.SetTag("MainCamera");
    auto& ca = a.AddComponent<Camera>();
    SceneObject& b = tw.Create("B");
    b.SetTag("MainCamera");
    auto& cb = b.AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(tw.World()), &ca);
    ca.SetEnabled(false);
    EXPECT_EQ(Camera::Main(tw.World()), &cb);
    b.SetActive(false);
    EXPECT_EQ(Camera::Main(tw.World()), nullptr);
    ca.SetEnabled(true);
    EXPECT_EQ(Camera::Main(tw.World()), &ca);
}

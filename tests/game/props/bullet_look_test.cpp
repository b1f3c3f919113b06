// The bullet as a player sees it on the real game's camera: never smaller than 26 pixels across
// on a 540 × 960 screen, from as far as it takes 1.5 s to arrive down to the character, and with
// its bright core in front of its dark outline.

#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "game/player/player.h"
#include "game/props/bullet.h"
#include "game/props/min_screen_size.h"
#include "props_fixture.h"

using engine::Vector3;

TEST(BulletLook, IsDrawnAtLeast26PixelsAcrossWithItsCoreInFront) {
    PropsFixture f;
    ASSERT_TRUE(f.ok);
    f.Step(1);
    engine::Camera* camera = engine::Camera::Main(f.World());
    ASSERT_NE(camera, nullptr);
    const Vector3 body = f.f.Player()->GetTransform().Position();
    // A gunner's bullet closes at its 12 units a second plus the runner's 5: 1.5 s is 25.5 units.
    for (float ahead : {3.0f, 8.0f, 15.0f, 25.5f, 40.0f}) {
        SCOPED_TRACE(testing::Message() << ahead << " units ahead of the character");
        auto* bullet = f.Spawn<Game::Props::Bullet>("props/bullet", body + Vector3(0, 1.2f, ahead));
        ASSERT_NE(bullet, nullptr);
        f.Step(1);
        engine::Transform* look = bullet->GetTransform().Find("Look");
        engine::Transform* core = bullet->GetTransform().Find("Look/Core");
        engine::Transform* outline = bullet->GetTransform().Find("Look/Outline");
        ASSERT_TRUE(look && core && outline);

        // The outline's width on screen, measured across the view at its centre.
        const Vector3 right = camera->GetTransform().Rotation() * Vector3(1, 0, 0);
        const float radius = 0.5f * outline->LossyScale().x;  // the built-in sphere's radius is 0.5
        const Vector3 a = camera->WorldToScreenPoint(outline->Position() - right * radius);
        const Vector3 b = camera->WorldToScreenPoint(outline->Position() + right * radius);
        EXPECT_GE(b.x - a.x, 26 - 0.5f);

        // The core's nearest point is nearer the camera than the outline's, so it is seen whole.
        const Vector3 eye = camera->GetTransform().Position();
        const float coreFront = glm::length(core->Position() - eye) - 0.5f * core->LossyScale().x;
        const float outlineFront = glm::length(outline->Position() - eye) - radius;
        EXPECT_LT(coreFront, outlineFront);
        f.World().Destroy(&bullet->Object());
    }
}

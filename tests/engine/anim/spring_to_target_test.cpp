// The spring-to-target component: reaches the point, overshoots a little, comes to rest, and
// behaves alike at 60 and 120 frames per second.

#include <gtest/gtest.h>

#include "engine/anim/spring_to_target.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "test_world.h"

using namespace engine;

TEST(SpringToTarget3D, SpringsToThePointAndRestsThereAlikeAtAnyFrameRate) {
    Vector3 halfway[2];
    int k = 0;
    for (int fps : {60, 120}) {
        SCOPED_TRACE(fps);
        TestWorld tw;
        tw.Time().targetFrameRate = fps;
        SceneObject& o = tw.Create("Spring");
        auto& s = o.AddComponent<SpringToTarget3D>();
        tw.Step();
        EXPECT_FALSE(s.IsSpringing());
        s.SpringTo({4, 0, 0});
        float most = 0;
        for (int i = 0; i < fps / 5; ++i) tw.Step();
        halfway[k++] = o.GetTransform().Position();
        for (int i = 0; i < 2 * fps; ++i) {
            tw.Step();
            most = std::max(most, o.GetTransform().Position().x);
        }
        EXPECT_GT(most, 4.0f) << "a far jump overshoots a little";
        EXPECT_LT(most, 4.4f);
        EXPECT_FALSE(s.IsSpringing());
        EXPECT_EQ(o.GetTransform().Position(), Vector3(4, 0, 0));
        // A point that is not a number is ignored.
        s.SpringTo({std::nanf(""), 0, 0});
        tw.Step();
        EXPECT_EQ(o.GetTransform().Position(), Vector3(4, 0, 0));
    }
    EXPECT_NEAR(halfway[0].x, halfway[1].x, 0.02f);
}

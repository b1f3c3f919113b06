// The version an object's component list carries, for engine caches.

#include <gtest/gtest.h>

#include "engine/scene/scene_object.h"
#include "test_world.h"

TEST(ComponentsVersion, ChangesWhenComponentsComeAndGo) {
    TestWorld tw;
    engine::SceneObject& o = tw.Create("O");
    const uint64_t v0 = o.ComponentsVersion();
    engine::Component& a = o.AddComponent<engine::Behaviour>();
    const uint64_t v1 = o.ComponentsVersion();
    EXPECT_NE(v1, v0);
    tw.World().Destroy(&a);
    EXPECT_EQ(o.ComponentsVersion(), v1) << "destruction takes effect at the end of the frame";
    tw.World().FlushDestructions();
    EXPECT_NE(o.ComponentsVersion(), v1);
    // A removal followed by an addition never comes back to an earlier version.
    o.AddComponent<engine::Behaviour>();
    EXPECT_NE(o.ComponentsVersion(), v1);
    EXPECT_NE(o.ComponentsVersion(), v0);
}

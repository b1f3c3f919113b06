/*
 * Checks that a Ref keeps working until the end of the frame that destroys its target, and after
 * that tests false, gives null and stops the process when dereferenced.
 */
#include <gtest/gtest.h>

#include "engine/scene/scene_object.h"
#include "test_world.h"

using namespace engine;

namespace {
struct Counter : Behaviour {
    int count = 0;
};
}  // namespace

TEST(RefDeathTest, DereferencingADestroyedOrEmptyTargetStops) {
    TestWorld w;
    SceneObject& o = w.Create("Counted");
    Ref<Counter> ref = &o.AddComponent<Counter>();
    ref->count = 1;
    Destroy(&o);
    EXPECT_EQ(ref->count, 1);  // destruction takes effect at the end of the frame
    w.Step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_DEATH(ref->count = 2, "ref.h:[0-9]+: assertion failed: .*Ref whose target was destroyed");
    EXPECT_DEATH((*ref).count = 2, "Ref whose target was destroyed");
    Ref<Counter> empty;
    // A Ref that never had a target stops with a different message.
    EXPECT_DEATH(empty->count = 2, "dereferenced an empty Ref");
}

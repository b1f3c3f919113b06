// Clearing a transform's children.

#include <gtest/gtest.h>

#include "engine/scene/scene_object.h"
#include "services/utils/transform_ex.h"
#include "test_world.h"

using namespace engine;

// Clears a parent with two children and a grandchild, first checking that they are only marked,
// then running a frame to see them gone. The parent and an unrelated object must survive.
TEST(TransformEx, ClearDestroysTheChildrenAtTheEndOfTheFrame) {
    TestWorld tw;
    Transform& parent = tw.Create("Parent").GetTransform();
    SceneObject& a = tw.Create("A", &parent);
    tw.Create("B", &parent);
    SceneObject& grandchild = tw.Create("G", &a.GetTransform());
    SceneObject& other = tw.Create("Other");
    // Refs can be tested after the frame, when the plain references to these objects no longer may
    // be used.
    Ref<SceneObject> aRef(a), gRef(grandchild);

    Transform& returned = TransformEx::Clear(parent);
    EXPECT_EQ(&returned, &parent) << "chainable";
    EXPECT_EQ(parent.ChildCount(), 2) << "still there for the rest of the frame";
    EXPECT_TRUE(aRef);
    EXPECT_TRUE(a.IsDestroying());

    tw.Step();
    EXPECT_EQ(parent.ChildCount(), 0);
    EXPECT_FALSE(aRef);
    EXPECT_FALSE(gRef) << "grandchildren go with their parent";
    EXPECT_TRUE(parent.Object().IsAlive());
    EXPECT_TRUE(other.IsAlive());
    // Just Parent and Other remain.
    EXPECT_EQ(tw.Scene().Objects().size(), 2u);

    // Nothing to clear: the transform comes back untouched, and chaining works.
    TransformEx::Clear(parent).SetLocalPosition({1, 2, 3});
    EXPECT_EQ(parent.LocalPosition(), Vector3(1, 2, 3));
}

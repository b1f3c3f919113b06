// The engine hook that tells a listener when a transform's world pose changes.

#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/scene_object.h"
#include "test_world.h"

namespace {

// Stores the address passed with each notification, so the test can tell whose change was
// reported.
struct Recorder : engine::TransformListener {
    std::vector<engine::Transform*> seen;
    void OnTransformChanged(engine::Transform& t) override { seen.push_back(&t); }
};

}  // namespace

TEST(TransformListener, HearsOwnAndParentMovesUntilRemoved) {
    TestWorld tw;
    engine::Transform& parent = tw.Create("Parent").GetTransform();
    engine::Transform& child = tw.Create("Child", &parent).GetTransform();
    Recorder r;
    child.SetListener(&r);
    child.SetLocalPosition({1, 0, 0});
    parent.SetRotation(engine::Euler({0, 90, 0}));
    parent.SetLocalScale({2, 2, 2});
    // One call for the child's own move, one for the parent's turn and one for its scale, each
    // reported with the child's transform.
    EXPECT_EQ(r.seen.size(), 3u);
    for (engine::Transform* t : r.seen) EXPECT_EQ(t, &child);
    EXPECT_EQ(child.Listener(), &r);
    // The recorder is destroyed before the world, so the child must not keep its address.
    child.SetListener(nullptr);
    child.SetLocalPosition({2, 0, 0});
    EXPECT_EQ(r.seen.size(), 3u);
}

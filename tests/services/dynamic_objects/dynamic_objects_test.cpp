// The registry of run-time objects: groups, holders and disposal.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/log.h"
#include "engine/scene/scene_object.h"
#include "services/dynamic_objects/dynamic_objects.h"
#include "test_world.h"

using namespace Services::DynamicObjects;
using engine::Ref;
using engine::SceneObject;

namespace {

class DynamicObjectsTest : public ::testing::Test {
protected:
    TestWorld tw;
    // Declared after tw because it is built from that world, and so it is also destroyed before
    // it.
    DynamicObjects registry{tw.World()};

    SceneObject& Make(const std::string& name) { return tw.Create(name); }
    // Gives null both for a missing group and for a group without a holder object, so tests can
    // compare the result directly.
    engine::Transform* HolderOf(const std::string& key) {
        const DynamicRecord* g = registry.Group(key);
        return g && g->KeyObject() ? &g->KeyObject()->GetTransform() : nullptr;
    }
};

}  // namespace

TEST_F(DynamicObjectsTest, MembersMoveUnderTheirGroupsHolderKeepingTheirWorldPose) {
    EXPECT_EQ(registry.Root()->Name(), "DynamicObjects");
    EXPECT_TRUE(registry.ContainsKey("Unnamed"));
    SceneObject& level = Make("Level");
    level.GetTransform().SetPosition({3, 4, 5});
    // With the root away from the origin, a move that kept the local position instead of the world
    // pose would show up as a shifted level.
    registry.Root()->GetTransform().SetPosition({10, 0, 0});  // holders need not sit at the origin

    EXPECT_TRUE(registry.AddObject("level", &level));
    ASSERT_NE(HolderOf("level"), nullptr);
    EXPECT_EQ(HolderOf("level")->Object().Name(), "level");
    EXPECT_EQ(HolderOf("level")->Parent(), &registry.Root()->GetTransform());
    EXPECT_EQ(level.GetTransform().Parent(), HolderOf("level"));
    EXPECT_NEAR(glm::distance(level.GetTransform().Position(), engine::Vector3(3, 4, 5)), 0, 1e-5f);

    SceneObject& fx = Make("Fx");
    // Without a key the object goes to the "Unnamed" group, which exists from the start.
    EXPECT_TRUE(registry.AddObject(&fx));
    EXPECT_EQ(fx.GetTransform().Parent(), HolderOf("Unnamed"));
    EXPECT_EQ(registry.GetUnnamedObjects(), std::vector<SceneObject*>{&fx});
}

// Membership is unique across the whole registry and not just within a group: a second add is
// refused whichever group it names.
TEST_F(DynamicObjectsTest, AnObjectIsRegisteredOnceInItsFirstGroup) {
    SceneObject& bullet = Make("Bullet");
    EXPECT_TRUE(registry.AddObject("Bullet", &bullet));
    EXPECT_FALSE(registry.AddObject("Bullet", &bullet));
    EXPECT_FALSE(registry.AddObject("particle", &bullet));
    EXPECT_FALSE(registry.AddObject(&bullet));
    // A refused add must not leave behind the new group it asked for.
    EXPECT_FALSE(registry.ContainsKey("particle"));
    std::optional<std::string> group;
    EXPECT_TRUE(registry.ContainsObject(&bullet, group));
    EXPECT_EQ(group, "Bullet");
    EXPECT_EQ(registry.GetObjects("Bullet")->size(), 1u);

    engine::LogCapture log;
    EXPECT_FALSE(registry.AddObject("level", nullptr));
    EXPECT_TRUE(log.Contains("no object"));
    SceneObject& stray = Make("Stray");
    // group still holds "Bullet" from the earlier lookup, so the next check shows that a failed
    // lookup resets it.
    EXPECT_FALSE(registry.ContainsObject(&stray, group));
    EXPECT_EQ(group, std::nullopt);
}

TEST_F(DynamicObjectsTest, LookupsOfEmptyAndMissingGroups) {
    SceneObject& a = Make("A");
    SceneObject& b = Make("B");
    registry.AddObject("particle", &a);
    registry.AddObject("particle", &b);
    EXPECT_EQ(registry.GetObject("particle"), &a);
    EXPECT_EQ(*registry.GetObjects("particle"), (std::vector<SceneObject*>{&a, &b}));

    // Passing false empties the group but keeps its key. The lists are empty at once, although the
    // object itself lives until the end of the frame.
    registry.DisposeObjects("particle", false);
    EXPECT_TRUE(registry.ContainsKey("particle"));
    EXPECT_EQ(registry.GetObject("particle"), nullptr);
    // An empty group gives an empty list and an unknown key gives no list at all, so callers can
    // tell the two apart.
    ASSERT_TRUE(registry.GetObjects("particle").has_value());
    EXPECT_TRUE(registry.GetObjects("particle")->empty());

    EXPECT_EQ(registry.GetObject("missing"), nullptr);
    EXPECT_FALSE(registry.GetObjects("missing").has_value());
    EXPECT_FALSE(registry.DisposeObjects("missing", true));
}

TEST_F(DynamicObjectsTest, DisposingAGroupDestroysItsMembersAndOptionallyTheGroup) {
    Ref<SceneObject> a = &Make("A"), u = &Make("U");
    registry.AddObject("particle", a.Get());
    registry.AddObject(u.Get());
    // The holders are taken now because the group can no longer be looked up by its key after it
    // is disposed.
    Ref<SceneObject> holder = &HolderOf("particle")->Object();
    Ref<SceneObject> unnamedHolder = &HolderOf("Unnamed")->Object();

    EXPECT_TRUE(registry.DisposeObjects("particle", true));
    EXPECT_TRUE(registry.DisposeObjects("Unnamed", true));  // emptied, but kept
    EXPECT_FALSE(registry.ContainsKey("particle"));
    EXPECT_TRUE(registry.ContainsKey("Unnamed"));
    EXPECT_TRUE(a);  // the destruction waits for the end of the frame
    tw.Step();
    EXPECT_FALSE(a);
    EXPECT_FALSE(u);
    // The holder of a removed group goes with its members, while the one for "Unnamed" stays in
    // use.
    EXPECT_FALSE(holder);
    EXPECT_TRUE(unnamedHolder);
    EXPECT_TRUE(registry.GetUnnamedObjects().empty());
}

TEST_F(DynamicObjectsTest, DisposeAllLeavesAFreshRegistry) {
    Ref<SceneObject> level = &Make("Level"), player = &Make("Player"), fx = &Make("Fx");
    registry.AddObject("level", level.Get());
    registry.AddObject("player", player.Get());
    registry.AddObject(fx.Get());
    ASSERT_NE(HolderOf("Unnamed"), nullptr);
    Ref<SceneObject> oldUnnamed = &HolderOf("Unnamed")->Object();

    // Everything up to the step below runs in the same frame, as it would when one level replaces
    // another: the keys are free at once, but the old objects are still there.
    registry.DisposeAll();
    EXPECT_FALSE(registry.ContainsKey("level"));
    EXPECT_FALSE(registry.ContainsKey("player"));
    EXPECT_TRUE(registry.ContainsKey("Unnamed"));
    EXPECT_FALSE(registry.ContainsObject(level.Get()));
    ASSERT_NE(HolderOf("Unnamed"), nullptr) << "a fresh holder of the unnamed objects";
    // The old holder has not been destroyed yet, so the two addresses cannot match by reuse of
    // memory.
    EXPECT_NE(&HolderOf("Unnamed")->Object(), oldUnnamed.Get());
    // Registering the next level in the same frame works while the old objects still exist.
    SceneObject& next = Make("Level2");
    EXPECT_TRUE(registry.AddObject("level", &next));
    tw.Step();
    EXPECT_FALSE(level);
    EXPECT_FALSE(player);
    EXPECT_FALSE(fx);
    EXPECT_FALSE(oldUnnamed);
    EXPECT_EQ(registry.GetObject("level"), &next);
    // Had an old holder survived the step, the root would have more than two children.
    EXPECT_EQ(registry.Root()->GetTransform().ChildCount(), 2);  // "Unnamed" and "level"
}

TEST_F(DynamicObjectsTest, RemovedOrSelfDestroyedMembersLeaveNoTrace) {
    Ref<SceneObject> bullet = &Make("Bullet");
    registry.AddObject("Bullet", bullet.Get());
    // Removing only takes the object out of the registry and its holder. It stays alive without a
    // parent, and whoever removed it has to destroy it.
    EXPECT_TRUE(registry.RemoveObject(bullet.Get()));
    EXPECT_EQ(bullet->GetTransform().Parent(), nullptr);
    EXPECT_FALSE(registry.RemoveObject(bullet.Get()));
    // Disposing works on members only. It refuses the removed bullet, so the world has to destroy
    // it on the next line.
    EXPECT_FALSE(registry.DisposeObject(bullet.Get()));
    tw.World().Destroy(bullet.Get());  // the bullet's own destroy
    tw.Step();
    EXPECT_FALSE(bullet);
    EXPECT_TRUE(registry.GetObjects("Bullet")->empty());

    // A member destroyed without leaving the registry counts as absent once gone.
    Ref<SceneObject> spark = &Make("Spark"), other = &Make("Other");
    registry.AddObject("particle", spark.Get());
    registry.AddObject("particle", other.Get());
    tw.World().Destroy(spark.Get());
    tw.Step();
    // spark was added first, so the lookup has to pass over a destroyed entry to reach other.
    EXPECT_EQ(registry.GetObject("particle"), other.Get());
    EXPECT_EQ(registry.GetObjects("particle")->size(), 1u);

    // The object leaves the registry at once but is destroyed only with the next step.
    EXPECT_TRUE(registry.DisposeObject(other.Get()));
    EXPECT_FALSE(registry.ContainsObject(other.Get()));
    tw.Step();
    EXPECT_FALSE(other);
}

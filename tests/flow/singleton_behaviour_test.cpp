/*
 * Checks a manager slot that holds at most one live component per type in each world. Adding a
 * component runs its registration at once, so a later rival is already marked for removal when
 * AddComponent returns, while the removal itself waits for the next Step. The tests therefore look
 * at the slot both before and after stepping. The last ones cover wake order inside a spawned tree
 * and the handover from a manager that is being destroyed.
 */
#include <gtest/gtest.h>

#include "engine/scene/type_registry.h"
#include "services/singleton_behaviour.h"
#include "test_world.h"

namespace {

class TestManager : public Infrastructure::Managers::SingletonBehaviour<TestManager> {};
ENGINE_REGISTER_COMPONENT(TestManager)

// Reads the manager in its own Awake, as the boot does.
class NeedsManager : public engine::Behaviour {
public:
    TestManager* seen = nullptr;
    void Awake() override { seen = TestManager::instance(GetWorld()); }
};
class EarlyManager : public Infrastructure::Managers::SingletonBehaviour<EarlyManager> {
public:
    // NeedsEarly declares no order of its own, so -100 places this manager ahead of it.
    static void Describe(engine::TypeInfo<EarlyManager>& t) { t.ExecutionOrder(-100); }
};
ENGINE_REGISTER_COMPONENT(EarlyManager)
class NeedsEarly : public engine::Behaviour {
public:
    EarlyManager* seen = nullptr;
    void Awake() override { seen = EarlyManager::instance(GetWorld()); }
};
ENGINE_REGISTER_COMPONENT(NeedsEarly)

}  // namespace

TEST(SingletonBehaviour, SecondComponentRemovesItselfAndTheFirstStays) {
    TestWorld tw;
    auto& first = tw.Create("A").AddComponent<TestManager>();
    engine::SceneObject& b = tw.Create("B");
    auto& second = b.AddComponent<TestManager>();
    EXPECT_EQ(TestManager::instance(tw.World()), &first);
    EXPECT_TRUE(second.IsDestroying());
    tw.Step();
    EXPECT_TRUE(b.IsAlive()) << "only the component goes, not its object";
    EXPECT_EQ(b.GetComponent<TestManager>(), nullptr);
    EXPECT_EQ(TestManager::instance(tw.World()), &first);
}

TEST(SingletonBehaviour, EachWorldHasItsOwnSlot) {
    TestWorld one;
    auto& first = one.Create("A").AddComponent<TestManager>();
    // Built only after the first world has its manager: a slot shared between worlds would already
    // be filled here.
    TestWorld two;
    EXPECT_EQ(TestManager::instance(two.World()), nullptr) << "a fresh world starts with no manager";
    auto& second = two.Create("A").AddComponent<TestManager>();
    EXPECT_FALSE(second.IsDestroying()) << "the other world's manager is no rival";
    EXPECT_EQ(TestManager::instance(one.World()), &first);
    EXPECT_EQ(TestManager::instance(two.World()), &second);
}

TEST(SingletonBehaviour, LowerExecutionOrderAwakesFirstWithinABuiltTree) {
    TestWorld tw;
    // The reader comes first in the tree; the manager's negative order still wakes it first.
    engine::SceneObject* root = tw.Spawn(R"({"name": "Root",
        "children": [ {"name": "Reader", "components": [ {"type": "NeedsEarly"} ]},
                      {"name": "Manager", "components": [ {"type": "EarlyManager"} ]} ]})");
    ASSERT_NE(root, nullptr);
    auto* reader = root->GetComponentInChildren<NeedsEarly>();
    ASSERT_NE(reader, nullptr);
    // The pointer is written only in the reader's Awake, so a non-null value proves the manager
    // had registered by then; looking it up afterwards would not show that.
    EXPECT_NE(reader->seen, nullptr);
    EXPECT_EQ(reader->seen, EarlyManager::instance(tw.World()));
}

TEST(SingletonBehaviour, AManagerBeingDestroyedCountsAsAbsent) {
    TestWorld tw;
    auto& old = tw.Create("Old").AddComponent<TestManager>();
    // A scene reload: the old manager goes at the end of this frame, the new one wakes now.
    tw.World().Destroy(&old.Object());
    auto& next = tw.Create("New").AddComponent<TestManager>();
    EXPECT_FALSE(next.IsDestroying()) << "the successor does not remove itself";
    EXPECT_EQ(TestManager::instance(tw.World()), &next);
    // The old manager really goes in this step, and its teardown must not clear the slot its
    // successor now holds.
    tw.Step();
    EXPECT_EQ(TestManager::instance(tw.World()), &next);
    // Once its registered manager is destroyed, the slot reads empty.
    tw.World().Destroy(&next);
    tw.Step();
    EXPECT_EQ(TestManager::instance(tw.World()), nullptr);
}

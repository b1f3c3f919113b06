// The zone counter closes each physics step's count; it is the level's clear-way volume and the
// speed controller's two zones.

#include <gtest/gtest.h>

#include "engine/scene/scene_object.h"
#include "game/trigger_counter.h"
#include "test_world.h"

namespace {
// The zone reaches two units from its centre along x and z, so A at x = -1 and B at x = 1, both of
// radius 0.3, start wholly inside it. Both bodies are kinematic, so they stay there until a test
// moves them.
constexpr const char* kZone = R"({
  "name": "Setup",
  "children": [
    { "name": "Zone", "components": [ { "type": "BoxCollider", "isTrigger": true, "size": [4, 2, 4] },
                                       { "type": "TriggerCounter" } ] },
    { "name": "A", "position": [-1, 0, 0], "components": [ { "type": "RigidBody", "isKinematic": true },
                                                          { "type": "SphereCollider", "radius": 0.3 } ] },
    { "name": "B", "position": [1, 0, 0], "components": [ { "type": "RigidBody", "isKinematic": true },
                                                         { "type": "SphereCollider", "radius": 0.3 } ] }
  ] })";

// Runs `n` frames of one physics step each.
void PhysicsSteps(TestWorld& w, int n) { w.Step(n, float(w.Time().fixedDeltaTime)); }
}  // namespace

// The two spheres leave in different steps, so the count is seen at 2, 1 and 0. Staying at 2 over
// several steps shows that stays are not added up.
TEST(TriggerCounter, CountsTheCollidersOfTheLastStepAndDropsToZeroOneStepAfterTheyLeave) {
    TestWorld w;
    engine::SceneObject* root = w.Spawn(kZone);
    ASSERT_NE(root, nullptr);
    auto* counter = root->GetTransform().Find("Zone")->Object().GetComponent<Game::TriggerCounter>();
    engine::Transform* a = root->GetTransform().Find("A");
    engine::Transform* b = root->GetTransform().Find("B");

    PhysicsSteps(w, 1);
    EXPECT_EQ(counter->Count(), 2) << "the step they entered in counts them";
    PhysicsSteps(w, 3);
    EXPECT_EQ(counter->Count(), 2) << "each step starts counting afresh";

    // At z = 20 the sphere is far past the zone's half depth of 2, while B stays inside, so the
    // next step counts one collider.
    a->SetPosition(engine::Vector3(0, 0, 20));
    PhysicsSteps(w, 1);
    EXPECT_EQ(counter->Count(), 1);
    b->SetPosition(engine::Vector3(0, 0, -20));
    PhysicsSteps(w, 1);
    EXPECT_EQ(counter->Count(), 0) << "one step after both have left";
}

TEST(TriggerCounter, ADisabledCounterKeepsItsLastCount) {
    TestWorld w;
    engine::SceneObject* root = w.Spawn(kZone);
    ASSERT_NE(root, nullptr);
    auto* counter = root->GetTransform().Find("Zone")->Object().GetComponent<Game::TriggerCounter>();
    PhysicsSteps(w, 1);
    ASSERT_EQ(counter->Count(), 2);
    // Both spheres leave while the counter is disabled, so the 2 checked below can only be the
    // count kept from the step before.
    counter->SetEnabled(false);
    root->GetTransform().Find("A")->SetPosition(engine::Vector3(0, 0, 20));
    root->GetTransform().Find("B")->SetPosition(engine::Vector3(0, 0, 20));
    PhysicsSteps(w, 3);
    EXPECT_EQ(counter->Count(), 2);
    counter->SetEnabled(true);
    // One enabled step is enough to replace the stale 2 with 0, since the zone is now empty.
    PhysicsSteps(w, 1);
    EXPECT_EQ(counter->Count(), 0) << "counting resumes once enabled";
}

// Which callbacks the engine calls is known from the component's type: calling a base version is
// an ordinary call, and types that declare no per-frame callback are never called per frame.

#include <gtest/gtest.h>

#include "../physics/physics_test_util.h"
#include "engine/scene/type_registry.h"
#include "engine/scene/scene_object.h"
#include "test_world.h"

using namespace engine;

namespace {

// Middle declares no Update and no trigger callback: its "base version" is Component's.
class Middle : public Behaviour {
public:
    int lateUpdates = 0;
    void LateUpdate() override { ++lateUpdates; }
};

class Leaf : public Middle {
public:
    int updates = 0;
    int fixedUpdates = 0;
    int stays = 0;
    void Update() override {
        Middle::Update();
        ++updates;
    }
    void FixedUpdate() override {
        Behaviour::FixedUpdate();
        ++fixedUpdates;
    }
    void LateUpdate() override {
        Middle::LateUpdate();
    }
    void OnTriggerStay(Collider& other) override {
        Middle::OnTriggerStay(other);
        ++stays;
    }
};
ENGINE_REGISTER_COMPONENT(Leaf)

class Quiet : public Behaviour {
public:
    int awakes = 0;
    void Awake() override { ++awakes; }
};

class Hidden : public Behaviour {
    void Update() override {}  // private: still an override the engine calls
};

class Overloaded : public Behaviour {
public:
    void Update() override {}
    // Declaring this second Update makes a bare &Overloaded::Update ambiguous, so the detection
    // has to single out the version without parameters.
    void Update(float) {}
};

// These checks run at compile time, so a wrong mask stops the build. Quiet overrides Awake and
// still gives 0: Awake has no part in the mask.
static_assert(CallbacksOf<Quiet>() == 0);
static_assert(CallbacksOf<Middle>() == Component::kLateUpdate);
static_assert(CallbacksOf<Leaf>() == (Component::kUpdate | Component::kFixedUpdate | Component::kLateUpdate |
                                      Component::kTriggerStay));
static_assert(CallbacksOf<Hidden>() & Component::kUpdate);
static_assert(CallbacksOf<Overloaded>() & Component::kUpdate);

}  // namespace

TEST(Callbacks, AnOverrideThatCallsTheBaseVersionKeepsBeingCalled) {
    TestWorld w;
    // One Leaf is added through its static type and the other is built from the type name in JSON,
    // which relies on the registration above. Both routes must end with the same callback mask.
    Leaf& added = w.Create("Added").AddComponent<Leaf>();
    SceneObject* spawned = w.Spawn(R"({"name": "Spawned", "components": [{"type": "Leaf"}]})");
    ASSERT_NE(spawned, nullptr);
    Leaf& built = *spawned->GetComponent<Leaf>();
    w.Step(5);
    for (Leaf* leaf : {&added, &built}) {
        EXPECT_EQ(leaf->updates, 5) << leaf->Name();
        EXPECT_EQ(leaf->lateUpdates, 5) << leaf->Name();
        // How many fixed steps fall into five frames depends on how frame time divides by the
        // step, so only a lower bound is checked, unlike the once-per-frame counts.
        EXPECT_GE(leaf->fixedUpdates, 4) << leaf->Name();
        EXPECT_EQ(leaf->HandledCallbacks(), CallbacksOf<Leaf>()) << leaf->Name();
    }
    EXPECT_EQ(w.Create("Quiet").AddComponent<Quiet>().HandledCallbacks(), 0u);
}

TEST(Callbacks, AContactCallbackThatCallsTheBaseVersionKeepsBeingCalled) {
    using namespace physics_test;
    TestWorld w;
    Box(w, "Zone", Vector3(0), Vector3(2), Motion::Static, true);
    // Both boxes are placed at the origin, so they overlap from the start and the mover needs no
    // motion to touch the zone.
    SceneObject& mover = Box(w, "Mover", Vector3(0), Vector3(1), Motion::Kinematic, false);
    Leaf& leaf = mover.AddComponent<Leaf>();
    for (int i = 0; i < 6; ++i) StepOnce(w);
    // Six steps run and four stays are enough, which leaves room for steps that report no stay,
    // such as the one where contact begins.
    EXPECT_GE(leaf.stays, 4);
}

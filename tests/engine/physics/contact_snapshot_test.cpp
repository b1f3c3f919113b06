// A step's contacts are delivered from a snapshot: both sides hear every contact of the step,
// whichever of them was created first and whatever the first one's handler does; what a handler
// switches off leaves physics after the delivery, and its ends come with the next one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "physics_test_util.h"

using namespace physics_test;

namespace {

enum class Act { Nothing, Disable, Destroy };

// On its first Enter, does `act` to its own collider or object. Logs what it hears into `out`,
// which outlives it.
class Actor : public Behaviour {
public:
    Act act = Act::Nothing;
    std::vector<std::string>* out = nullptr;
    void OnCollisionEnter(const Collision& c) override { Enter("CollisionEnter", *c.collider); }
    void OnCollisionStay(const Collision& c) override { Log("CollisionStay", *c.collider); }
    void OnCollisionExit(const Collision& c) override { Log("CollisionExit", *c.collider); }
    void OnTriggerEnter(Collider& c) override { Enter("TriggerEnter", c); }
    void OnTriggerStay(Collider& c) override { Log("TriggerStay", c); }
    void OnTriggerExit(Collider& c) override { Log("TriggerExit", c); }

private:
    void Log(const char* what, Collider&) { out->push_back(what); }
    void Enter(const char* what, Collider& c) {
        Log(what, c);
        if (act == Act::Disable) GetComponent<Collider>()->SetEnabled(false);
        if (act == Act::Destroy) GetWorld().Destroy(&Object());
        act = Act::Nothing;
    }
};

const char* Name(Act a) { return a == Act::Nothing ? "nothing" : a == Act::Disable ? "disable" : "destroy"; }

}  // namespace

TEST(PhysicsContactSnapshot, BothSidesHearEveryContactWhateverTheOrderAndTheHandlers) {
    for (bool trigger : {false, true}) {
        for (bool actorFirst : {true, false}) {
            for (Act act : {Act::Nothing, Act::Disable, Act::Destroy}) {
                const std::string label = std::string(trigger ? "trigger" : "collision") +
                                          (actorFirst ? ", actor created first, " : ", witness created first, ") +
                                          Name(act);
                SCOPED_TRACE(label);
                TestWorld tw;
                auto& physics = tw.World().Get<PhysicsWorld>();
                // The actor stands still; the witness, a dynamic box, is carried into it and out again.
                SceneObject* actor = nullptr;
                SceneObject* witness = nullptr;
                auto makeActor = [&] { actor = &Box(tw, "Actor", Vector3(0), Vector3(1), Motion::Static, trigger); };
                auto makeWitness = [&] {
                    witness = &Box(tw, "Witness", Vector3(-5, 0, 0), Vector3(1));
                    witness->GetComponent<RigidBody>()->SetUseGravity(false);
                };
                if (actorFirst) {
                    makeActor();
                    makeWitness();
                } else {
                    makeWitness();
                    makeActor();
                }
                std::vector<std::string> actorHeard;
                auto& a = actor->AddComponent<Actor>();
                a.act = act;
                a.out = &actorHeard;
                auto& witnessLog = witness->AddComponent<ContactLog>();
                StepOnce(tw);
                const int colliders = physics.ColliderCount();

                const float xs[] = {0.2f, 0.2f, 0.2f, 0.2f, 5, 5};
                int64_t enterStep = -1;
                for (float x : xs) {
                    witness->GetTransform().SetPosition(Vector3(x, 0, 0));
                    StepOnce(tw);
                    if (enterStep < 0 && !witnessLog.entries.empty()) {
                        enterStep = witnessLog.entries[0].step;
                        // Switched off in its handler, the collider left physics once the
                        // delivery was over; destroyed, at the end of the frame.
                        EXPECT_EQ(physics.ColliderCount(), act == Act::Nothing ? colliders : colliders - 1);
                    }
                }
                const std::string kind = trigger ? "Trigger" : "Collision";
                const std::vector<std::string> witnessHeard = witnessLog.With("Actor");
                ASSERT_FALSE(witnessHeard.empty()) << "the witness never heard the contact";
                EXPECT_EQ(witnessHeard.front(), kind + "Enter");
                EXPECT_EQ(witnessHeard.back(), kind + "Exit");
                ASSERT_FALSE(actorHeard.empty()) << "the actor never heard the contact";
                EXPECT_EQ(actorHeard.front(), kind + "Enter");
                if (act == Act::Nothing) {
                    // Enter, three stays while it sits in the actor, Exit: on both sides.
                    EXPECT_EQ(witnessHeard.size(), 5u);
                    EXPECT_EQ(actorHeard, witnessHeard);
                    continue;
                }
                ASSERT_EQ(witnessHeard.size(), 2u) << "an Enter and its Exit only";
                const int64_t exitStep = witnessLog.entries[1].step;
                if (act == Act::Disable) {
                    // The end comes with the next delivery, to both sides.
                    EXPECT_EQ(exitStep, enterStep + 1);
                    EXPECT_EQ(actorHeard, witnessHeard);
                } else {
                    // A destroyed collider leaves at the end of the frame, its end heard then.
                    EXPECT_EQ(exitStep, enterStep);
                }
            }
        }
    }
}

TEST(PhysicsContactSnapshot, AColliderSwitchedOffAndOnAgainInOneDeliveryStays) {
    TestWorld tw;
    auto& physics = tw.World().Get<PhysicsWorld>();
    Ground(tw);
    SceneObject& box = Box(tw, "Box", Vector3(0, 0.5f, 0), Vector3(1));
    auto& log = box.AddComponent<ContactLog>();
    StepOnce(tw);
    ASSERT_EQ(log.With("Ground"), (std::vector<std::string>{"CollisionEnter"}));
    const int colliders = physics.ColliderCount();
    // The switch happens while the next step's contacts are heard.
    class Flicker : public Behaviour {
    public:
        void OnCollisionStay(const Collision&) override {
            auto* c = GetComponent<Collider>();
            c->SetEnabled(false);
            c->SetEnabled(true);
        }
    };
    box.AddComponent<Flicker>();
    StepOnce(tw, 3);
    EXPECT_EQ(physics.ColliderCount(), colliders);
    EXPECT_EQ(log.With("Ground"), (std::vector<std::string>{"CollisionEnter", "CollisionStay", "CollisionStay",
                                                            "CollisionStay"}));
}

// Which pairs report what, and when contacts end: the contact rules of the physics world.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "physics_test_util.h"

using namespace physics_test;

namespace {

struct Side {
    Motion motion;
    bool trigger;
};

const char* Name(Motion m) {
    switch (m) {
        case Motion::Static: return "static";
        case Motion::Kinematic: return "kinematic";
        case Motion::Dynamic: return "dynamic";
    }
    return "?";
}

enum class Expect { None, Trigger, Collision };

// "Mover" comes from far away into "Target" (both unit boxes, gravity off), stays there for a few
// steps, then leaves. The mover is placed through its transform every step, whatever its kind.
struct PassLog {
    std::vector<std::string> mover;   // mover's events about the target
    std::vector<std::string> target;  // target's events about the mover
};

PassLog Pass(Side moverSide, Side targetSide) {
    TestWorld tw;
    SceneObject& target = Box(tw, "Target", Vector3(0, 0, 0), Vector3(1), targetSide.motion, targetSide.trigger);
    SceneObject& mover = Box(tw, "Mover", Vector3(-5, 0, 0), Vector3(1), moverSide.motion, moverSide.trigger);
    for (SceneObject* o : {&target, &mover}) {
        if (auto* rb = o->GetComponent<RigidBody>()) rb->SetUseGravity(false);
    }
    auto& moverLog = mover.AddComponent<ContactLog>();
    auto& targetLog = target.AddComponent<ContactLog>();
    const float xs[] = {-5, -5, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 5, 5, 5};
    for (float x : xs) {
        mover.GetTransform().SetPosition(Vector3(x, 0, 0));
        target.GetTransform().SetPosition(Vector3(0, 0, 0));
        StepOnce(tw);
    }
    return {moverLog.With("Target"), targetLog.With("Mover")};
}

// Enter once, then only stays, then one exit.
void ExpectLifecycle(const std::vector<std::string>& events, const std::string& kind, const std::string& label) {
    ASSERT_GE(events.size(), 3u) << label;
    EXPECT_EQ(events.front(), kind + "Enter") << label;
    EXPECT_EQ(events.back(), kind + "Exit") << label;
    for (size_t i = 1; i + 1 < events.size(); ++i) EXPECT_EQ(events[i], kind + "Stay") << label << " event " << i;
}

}  // namespace

TEST(PhysicsContacts, PairsReportByTheirKinds) {
    const struct {
        Side mover;
        Side target;
        Expect expect;
    } cases[] = {
        {{Motion::Dynamic, false}, {Motion::Static, true}, Expect::Trigger},
        {{Motion::Kinematic, false}, {Motion::Static, true}, Expect::Trigger},
        {{Motion::Static, false}, {Motion::Static, true}, Expect::None},
        {{Motion::Static, true}, {Motion::Static, true}, Expect::None},
        {{Motion::Kinematic, true}, {Motion::Static, false}, Expect::Trigger},
        {{Motion::Dynamic, true}, {Motion::Kinematic, false}, Expect::Trigger},
        {{Motion::Dynamic, false}, {Motion::Static, false}, Expect::Collision},
        {{Motion::Dynamic, false}, {Motion::Kinematic, false}, Expect::Collision},
        {{Motion::Kinematic, false}, {Motion::Dynamic, false}, Expect::Collision},
        {{Motion::Dynamic, false}, {Motion::Dynamic, false}, Expect::Collision},
        {{Motion::Kinematic, false}, {Motion::Static, false}, Expect::None},
        {{Motion::Kinematic, false}, {Motion::Kinematic, false}, Expect::None},
    };
    for (const auto& c : cases) {
        const std::string label = std::string(Name(c.mover.motion)) + (c.mover.trigger ? " trigger" : " solid") +
                                  " into " + Name(c.target.motion) + (c.target.trigger ? " trigger" : " solid");
        const PassLog run = Pass(c.mover, c.target);
        switch (c.expect) {
            case Expect::None:
                EXPECT_TRUE(run.mover.empty()) << label;
                EXPECT_TRUE(run.target.empty()) << label;
                break;
            case Expect::Trigger:
                ExpectLifecycle(run.mover, "Trigger", label);
                ExpectLifecycle(run.target, "Trigger", label);
                break;
            case Expect::Collision:
                ExpectLifecycle(run.mover, "Collision", label);
                ExpectLifecycle(run.target, "Collision", label);
                break;
        }
    }
}

namespace {

// A dynamic box resting in a static trigger and on a static ground, both sides logging.
struct Resting {
    TestWorld tw;
    SceneObject* ground = nullptr;
    SceneObject* zone = nullptr;
    SceneObject* box = nullptr;
    ContactLog* groundLog = nullptr;
    ContactLog* zoneLog = nullptr;
    ContactLog* boxLog = nullptr;
    Resting() {
        ground = &Ground(tw);
        zone = &Box(tw, "Zone", Vector3(0, 1, 0), Vector3(3), Motion::Static, true);
        box = &Box(tw, "Box", Vector3(0, 0.5f, 0), Vector3(1));
        groundLog = &ground->AddComponent<ContactLog>();
        zoneLog = &zone->AddComponent<ContactLog>();
        boxLog = &box->AddComponent<ContactLog>();
        StepOnce(tw, 5);
    }
    bool Touching() const {
        return !zoneLog->With("Box").empty() && zoneLog->With("Box").back() != "TriggerExit" &&
               !groundLog->With("Box").empty() && groundLog->With("Box").back() != "CollisionExit";
    }
};

}  // namespace

TEST(PhysicsContacts, LeavingPhysicsEndsContactsAtOnce) {
    // Disabling the collider, deactivating or destroying its object: both sides hear the exits
    // in that same frame (destruction at its end), and nothing more afterwards.
    for (int way = 0; way < 3; ++way) {
        Resting r;
        ASSERT_TRUE(r.Touching()) << way;
        const size_t zoneBefore = r.zoneLog->entries.size();
        if (way == 0) r.box->GetComponent<BoxCollider>()->SetEnabled(false);
        if (way == 1) r.box->SetActive(false);
        if (way == 2) {
            r.tw.World().Destroy(r.box);
            r.tw.World().FlushDestructions();
        }
        EXPECT_EQ(r.zoneLog->With("Box").back(), "TriggerExit") << way;
        EXPECT_EQ(r.groundLog->With("Box").back(), "CollisionExit") << way;
        if (way == 0) {
            // The box's own other components still hear it.
            EXPECT_EQ(r.boxLog->With("Zone").back(), "TriggerExit");
            EXPECT_EQ(r.boxLog->With("Ground").back(), "CollisionExit");
        }
        StepOnce(r.tw, 3);
        EXPECT_EQ(r.zoneLog->entries.size(), zoneBefore + 1) << way;
    }
}

TEST(PhysicsContacts, LayerChangeTakesEffectAtOnce) {
    Resting r;
    const int finish = r.tw.World().Project().NameToLayer("Finish");
    ASSERT_GE(finish, 0);
    ASSERT_FALSE(r.tw.World().Project().Collides(finish, 0));
    r.box->SetLayer(finish);
    // Queries see the new layer before any step.
    auto& physics = r.tw.World().Get<PhysicsWorld>();
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast(Vector3(0, 5, 0), Vector3(0, -1, 0), hit, 10, LayerMask::Of(0),
                                QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->Name(), "Ground");
    StepOnce(r.tw);
    EXPECT_EQ(r.groundLog->With("Box").back(), "CollisionExit");
    EXPECT_EQ(r.zoneLog->With("Box").back(), "TriggerExit");
    const float y = r.box->GetTransform().Position().y;
    StepOnce(r.tw, 10);
    EXPECT_LT(r.box->GetTransform().Position().y, y - 0.1f);  // falls through the ground now
}

TEST(PhysicsContacts, SleepingPairsStayTouchingWithoutStays) {
    Resting r;
    StepOnce(r.tw, 200);
    ASSERT_TRUE(r.box->GetComponent<RigidBody>()->IsSleeping());
    const int stays = r.groundLog->Count("CollisionStay");
    const int triggerStays = r.zoneLog->Count("TriggerStay");
    StepOnce(r.tw, 10);
    EXPECT_EQ(r.groundLog->Count("CollisionStay"), stays);  // asleep: nothing to report
    EXPECT_EQ(r.zoneLog->Count("TriggerStay"), triggerStays + 10);  // triggers see sleepers every step
    EXPECT_EQ(r.groundLog->Count("CollisionExit"), 0);
    // Waking it resumes stays without a new Enter.
    r.box->GetComponent<RigidBody>()->WakeUp();
    StepOnce(r.tw, 2);
    EXPECT_GT(r.groundLog->Count("CollisionStay"), stays);
    EXPECT_EQ(r.groundLog->Count("CollisionEnter"), 1);
    // Lifting it off while both sleep... the pair ends as soon as the box moves.
    StepOnce(r.tw, 200);
    ASSERT_TRUE(r.box->GetComponent<RigidBody>()->IsSleeping());
    r.box->GetComponent<RigidBody>()->SetPosition(Vector3(0, 10, 0));
    StepOnce(r.tw);
    EXPECT_EQ(r.groundLog->With("Box").back(), "CollisionExit");
}

TEST(PhysicsContacts, TriggerSwitchEndsOneKindAndStartsTheOther) {
    Resting r;
    r.box->GetComponent<BoxCollider>()->SetTrigger(true);
    r.box->GetComponent<RigidBody>()->SetUseGravity(false);
    StepOnce(r.tw);
    const auto ground = r.groundLog->With("Box");
    ASSERT_GE(ground.size(), 2u);
    EXPECT_EQ(ground[ground.size() - 2], "CollisionExit");
    EXPECT_EQ(ground.back(), "TriggerEnter");
}

TEST(PhysicsContacts, ChildCollidersReportToTheirBodysObjectToo) {
    TestWorld tw;
    Ground(tw);
    SceneObject& root = tw.Create("Root");
    root.GetTransform().SetPosition(Vector3(0, 1, 0));
    root.AddComponent<RigidBody>();
    auto& rootLog = root.AddComponent<ContactLog>();
    SceneObject& foot = tw.Create("Foot", &root.GetTransform());
    foot.GetTransform().SetLocalPosition(Vector3(0, -0.5f, 0));
    foot.AddComponent<SphereCollider>().SetRadius(0.25f);
    auto& footLog = foot.AddComponent<ContactLog>();
    EXPECT_EQ(foot.GetComponent<SphereCollider>()->AttachedRigidbody(), root.GetComponent<RigidBody>());
    StepOnce(tw, 60);
    EXPECT_EQ(footLog.FirstStep("CollisionEnter"), rootLog.FirstStep("CollisionEnter"));
    EXPECT_GT(footLog.FirstStep("CollisionEnter"), 0);
    // The body rests on its foot: the foot's centre sits a radius above the ground.
    EXPECT_NEAR(foot.GetTransform().Position().y, 0.25f, 0.02f);
}

namespace {

// Destroys, disables or re-layers whatever it touches, from inside the callback.
class Vandal : public Behaviour {
public:
    int mode = 0;
    int calls = 0;
    void OnCollisionEnter(const Collision& c) override {
        ++calls;
        SceneObject* other = c.BodyObject();
        if (mode == 0) GetWorld().Destroy(other);
        if (mode == 1) c.collider->SetEnabled(false);
        if (mode == 2) other->SetLayer(GetWorld().Project().NameToLayer("Finish"));
        if (mode == 3) c.rigidbody->SetKinematic(true);
        if (mode == 4) c.rigidbody->SetPosition(Vector3(50, 50, 50));
    }
};

}  // namespace

TEST(PhysicsContacts, HandlersMayChangeAnythingDuringDelivery) {
    for (int mode = 0; mode < 5; ++mode) {
        TestWorld tw;
        SceneObject& ground = Ground(tw);
        auto& vandal = ground.AddComponent<Vandal>();
        vandal.mode = mode;
        std::vector<Ref<ContactLog>> logs;
        for (int i = 0; i < 6; ++i) {
            SceneObject& b = Box(tw, "B" + std::to_string(i), Vector3(float(i % 3) * 0.6f, 0.6f + 0.2f * float(i), 0), Vector3(0.5f));
            logs.emplace_back(&b.AddComponent<ContactLog>());
        }
        StepOnce(tw, 100);
        EXPECT_GT(vandal.calls, 0) << mode;
        for (const Ref<ContactLog>& log : logs) {
            if (!log) continue;
            // Whatever happened, each pair's events stay well formed: no Stay before an Enter.
            for (const std::string& other : {std::string("Ground"), std::string("B0"), std::string("B5")}) {
                const auto ev = log->With(other);
                int open = 0;
                for (const auto& e : ev) {
                    if (e.ends_with("Enter")) ++open;
                    if (e.ends_with("Stay")) {
                        EXPECT_GT(open, 0) << mode;
                    }
                    if (e.ends_with("Exit")) --open;
                    EXPECT_GE(open, 0) << mode;
                    EXPECT_LE(open, 1) << mode;
                }
            }
        }
    }
}

namespace {

// Takes its own collider, its body or its object out of play when it first touches something.
class Quitter : public Behaviour {
public:
    int mode = 0;
    int calls = 0;
    void OnCollisionEnter(const Collision&) override {
        if (calls++) return;
        Transform* parent = GetTransform().Parent();
        if (mode == 0) GetComponent<BoxCollider>()->SetEnabled(false);
        if (mode == 1) parent->Object().GetComponent<RigidBody>()->SetEnabled(false);
        if (mode == 2) parent->Object().GetComponent<RigidBody>()->SetKinematic(true);
        if (mode == 3) GetWorld().Destroy(&parent->Object());
    }
};

}  // namespace

TEST(PhysicsContacts, HandlersMayTakeTheirOwnColliderOrBodyOutOfPhysics) {
    // The collider sits on a child of its body, so each contact reaches two objects: the second
    // must not be reached through what the first one's handler took away (the sanitizer build
    // sees any such read).
    for (int mode = 0; mode < 4; ++mode) {
        TestWorld tw;
        Ground(tw);
        SceneObject& crate = tw.Create("Crate");
        crate.GetTransform().SetPosition(Vector3(0, 1, 0));
        crate.AddComponent<RigidBody>();
        Ref<ContactLog> log(&crate.AddComponent<ContactLog>());
        SceneObject& skin = tw.Create("Skin", &crate.GetTransform());
        skin.AddComponent<BoxCollider>();
        Ref<Quitter> quitter(&skin.AddComponent<Quitter>());
        quitter->mode = mode;
        StepOnce(tw, 60);
        if (mode == 3) {
            EXPECT_FALSE(quitter) << "destroyed with its parent";
            continue;
        }
        EXPECT_EQ(quitter->calls, 1) << mode;
        const auto ground = log->With("Ground");
        ASSERT_FALSE(ground.empty()) << mode;
        // Switched off in its handler, the collider stays until the delivery is over: its body's
        // object hears the contact too, and its end with the next delivery.
        if (mode == 0) { EXPECT_EQ(ground, (std::vector<std::string>{"CollisionEnter", "CollisionExit"})); }
    }
}

TEST(PhysicsContacts, AListenerAddedDuringAContactHearsTheNextStep) {
    // Objects nobody listens to are remembered as such; a component added later must still hear.
    Resting r;
    SceneObject& plain = Box(r.tw, "Plain", Vector3(3, 0.5f, 0), Vector3(1));
    StepOnce(r.tw, 10);
    auto& late = plain.AddComponent<ContactLog>();
    StepOnce(r.tw);
    EXPECT_EQ(late.With("Ground"), (std::vector<std::string>{"CollisionStay"}));
    // And one removed: the rest of the object keeps hearing.
    auto& second = plain.AddComponent<ContactLog>();
    r.tw.World().Destroy(&late);
    StepOnce(r.tw);
    EXPECT_EQ(second.With("Ground"), (std::vector<std::string>{"CollisionStay"}));

    // A contact nobody heard so far begins for a listener that arrives.
    SceneObject& a = Box(r.tw, "A", Vector3(-4, 0.5f, 0), Vector3(1), Motion::Kinematic);
    SceneObject& b = Box(r.tw, "B", Vector3(-4, 1.4f, 0), Vector3(1));
    b.GetComponent<RigidBody>()->SetUseGravity(false);
    StepOnce(r.tw, 10);
    auto& arrived = a.AddComponent<ContactLog>();
    StepOnce(r.tw, 2);
    EXPECT_EQ(arrived.With("B"), (std::vector<std::string>{"CollisionEnter", "CollisionStay"}));
}

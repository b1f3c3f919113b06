// Subscriptions, tweens and delayed calls bound to a component end when it is disabled or
// destroyed, with no clean-up code in the component.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/scene/scene_object.h"
#include "engine/tween/tween.h"
#include "test_world.h"

using namespace engine;

namespace {

// Listens to `ping` whenever it is enabled, and writes down what it hears; no OnDisable.
class Listener : public Behaviour {
public:
    Event<int>* ping = nullptr;
    std::vector<int>* heard = nullptr;
    void OnEnable() override {
        Listen(*ping, [this](int v) { heard->push_back(v * 10 + int(Name().size())); });
    }
};

class Holder : public Behaviour {};

// Listens from Awake for its whole life, enabled or not.
class LifeListener : public Behaviour {
public:
    static inline Event<int>* ping = nullptr;
    int heard = 0;
    void Awake() override {
        Listen(*ping, [this](int) { ++heard; }, BoundUntil::Destroyed);
    }
};

}  // namespace

TEST(OwnerBound, AnEventSubscriptionEndsWithItsComponentAndOutlivesNone) {
    TestWorld w;
    Event<int> ping;  // outlives the component
    std::vector<int> heard;
    SceneObject& o = w.Create("L");
    o.SetActive(false);  // no callbacks until its fields are set
    Listener& l = o.AddComponent<Listener>();
    l.ping = &ping;
    l.heard = &heard;
    o.SetActive(true);
    ping.Invoke(1);
    EXPECT_EQ(heard, std::vector<int>({11}));

    l.SetEnabled(false);
    ping.Invoke(2);
    l.SetEnabled(true);
    o.SetActive(false);
    o.SetActive(true);  // enabled again: listens once, not twice
    ping.Invoke(3);
    EXPECT_EQ(heard, std::vector<int>({11, 31}));
    EXPECT_EQ(ping.ListenerCount(), 1u);

    Destroy(&o);
    w.Step();
    EXPECT_EQ(ping.ListenerCount(), 0u);
    ping.Invoke(4);  // the component's memory is gone: nothing may call into it
    EXPECT_EQ(heard, std::vector<int>({11, 31}));
}

TEST(OwnerBound, ASubscriptionForTheWholeLifeSurvivesDisablingAndEndsWithTheDestruction) {
    TestWorld w;
    Event<int> ping;
    LifeListener::ping = &ping;
    SceneObject& o = w.Create("Life");
    LifeListener& l = o.AddComponent<LifeListener>();
    ping.Invoke(1);
    l.SetEnabled(false);
    ping.Invoke(2);
    l.SetEnabled(true);
    ping.Invoke(3);
    EXPECT_EQ(l.heard, 3);
    EXPECT_EQ(ping.ListenerCount(), 1u);
    Destroy(&l);
    w.Step();
    EXPECT_EQ(ping.ListenerCount(), 0u);
    ping.Invoke(4);
    LifeListener::ping = nullptr;
}

TEST(OwnerBound, ATweenOrDelayedCallEndsWithItsComponent) {
    TestWorld w;
    auto& tweens = w.World().Get<Tweens>();
    SceneObject& o = w.Create("Owner");
    Holder& h = o.AddComponent<Holder>();

    // Killed: a delayed call whose owner is destroyed never runs.
    int fired = 0;
    Tween call = tweens.DelayedCall(0.1f, [&fired] { ++fired; }).BindTo(h);
    // Completed: a bound sequence jumps to its end the moment its owner is disabled.
    float value = 0;
    int completed = 0;
    Sequence seq = tweens.CreateSequence().BindTo(h, OnOwnerGone::Complete);
    seq.Append(tweens.To<float>([&value] { return value; }, [&value](float v) { value = v; }, 5.0f, 1.0f));
    seq.OnComplete([&completed, &h] { completed += h.IsAlive() ? 1 : 100; });
    w.Step(2);
    EXPECT_TRUE(call.IsPlaying());
    EXPECT_LT(value, 5.0f);

    h.SetEnabled(false);
    EXPECT_EQ(completed, 1);  // during the disable, the owner still alive
    EXPECT_EQ(value, 5.0f);
    EXPECT_FALSE(call.IsPlaying());  // ended by the same disable
    w.StepSeconds(0.3);
    EXPECT_EQ(fired, 0);

    // Bound after the disable: lives until the owner is destroyed.
    Tween later = tweens.DelayedCall(1.0f, [&fired] { ++fired; }).BindTo(h);
    w.Step();
    Destroy(&o);
    w.Step();
    EXPECT_FALSE(later.IsPlaying());
    w.StepSeconds(1.5);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(completed, 1);
}

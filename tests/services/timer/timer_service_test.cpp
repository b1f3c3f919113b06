// Count-down timers and the service that names and keeps them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/scene_object.h"
#include "services/timer/timer.h"
#include "services/timer/timer_service.h"
#include "test_world.h"

using namespace Services::Timer;

namespace {

// The durations below are picked against this step: 0.25 s is still running after two frames and
// runs out on the third, while 0.2 s runs out on the second.
constexpr float kFrame = 0.1f;

class TimerServiceTest : public ::testing::Test {
protected:
    // Declared before the service because the service is built on this world, and members are
    // destroyed in reverse, so the world outlives the service.
    TestWorld tw;
    TimerService service{tw.World()};

    void Frames(int n) { tw.Step(n, kFrame); }
    std::vector<std::string> ChildNames() {
        std::vector<std::string> names;
        for (const engine::Transform* t : service.Root()->GetTransform().Children()) names.push_back(t->Object().Name());
        return names;
    }
};

}  // namespace

TEST_F(TimerServiceTest, SharedNameGivesOneTimerUnlessExclusive) {
    Timer* first = service.Create("PropsFeedback", 0.5f, false, true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Object().Name(), "PropsFeedback");
    EXPECT_EQ(first->GetTransform().Parent(), &service.Root()->GetTransform());
    EXPECT_EQ(service.Root()->Name(), "Timers");

    // The third argument asks for exclusive use. Without it a taken name hands back the existing
    // timer; with it the same name gives null, and the existing timer stays registered.
    EXPECT_EQ(service.Create("PropsFeedback", 2.0f, false, true), first);
    EXPECT_EQ(first->Time(), 0.5f);  // the second creator's duration is ignored
    EXPECT_EQ(service.Create("PropsFeedback", 2.0f, true, true), nullptr);
    EXPECT_EQ(service.Get("PropsFeedback"), first);
    EXPECT_EQ(service.Get("Other"), nullptr);
}

TEST_F(TimerServiceTest, UnnamedTimersAreNumberedInCreationOrderAndRestartAfterRemoveAll) {
    Timer* named = service.Create("Timer1", 1, false, true);
    // The number moves on even when the name it makes is taken. This call gets Timer0, the next
    // one asks for Timer1 and receives the named timer, and the one after that gets Timer2, so an
    // exclusive request there still succeeds.
    Timer* t0 = service.Create(1, false, true);
    Timer* t1 = service.Create(1, false, true);  // the name is taken: the existing timer
    Timer* t2 = service.Create(1, true, true);
    EXPECT_EQ(t1, named);
    ASSERT_NE(t0, nullptr);
    ASSERT_NE(t2, nullptr);
    EXPECT_EQ(ChildNames(), (std::vector<std::string>{"Timer1", "Timer0", "Timer2"}));
    Timer* t3 = service.Create(1, true, true);
    ASSERT_NE(t3, nullptr);
    EXPECT_EQ(t3->Object().Name(), "Timer3");

    service.RemoveAll();
    EXPECT_EQ(service.Get("Timer0"), nullptr);
    // Removal takes effect on the components as the frame runs, so the children are inspected only
    // after one.
    Frames(1);
    // The components are gone; their objects stay under the root.
    EXPECT_EQ(ChildNames().size(), 4u);
    for (const engine::Transform* t : service.Root()->GetTransform().Children())
        EXPECT_EQ(t->Object().GetComponent<Timer>(), nullptr);
    // An old object named Timer0 still sits under the root, yet a new timer is made: a name counts
    // as taken by what the service has registered, not by what the root's children are called.
    Timer* again = service.Create(1, false, true);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Object().Name(), "Timer0");
}

TEST_F(TimerServiceTest, TimerCountsDownWithScaledTimeAndCallsItsListenersOnce) {
    Timer* t = service.Create("T", 0.25f, false, false);
    EXPECT_FALSE(t->IsWork());
    EXPECT_EQ(t->Remaining(), 0.25f);  // closed: full time, but not counting
    int calls = 0;
    t->OnComplete.Subscribe([&] { ++calls; });
    Frames(3);
    EXPECT_EQ(t->Remaining(), 0.25f);

    t->StartTimer();
    // Two frames take 0.2 s from 0.25 s and leave 0.05 s. The third goes past zero, which ends the
    // timer and calls the listener.
    Frames(2);
    EXPECT_TRUE(t->IsWork());
    EXPECT_NEAR(t->Remaining(), 0.05f, 1e-5f);
    Frames(1);
    EXPECT_FALSE(t->IsWork());
    EXPECT_EQ(calls, 1);
    EXPECT_LE(t->Remaining(), 0);  // left at its run-out value
    Frames(5);
    EXPECT_EQ(calls, 1);

    // At half speed a frame counts for 0.05 s, so six frames give 0.3 s and pass the 0.25 s
    // duration. The second start also shows that a finished timer begins again from its full time.
    tw.Time().timeScale = 0.5f;
    t->StartTimer();
    Frames(4);  // 0.4 s of frames, 0.2 s of game time
    EXPECT_TRUE(t->IsWork());
    Frames(2);
    EXPECT_EQ(calls, 2);
}

TEST_F(TimerServiceTest, ZeroDurationCompletesNextFrameAndStopCallsNoListener) {
    Timer* zero = service.Create(0, false, true);
    Timer* stopped = service.Create(1, false, true);
    int zeroCalls = 0, stopCalls = 0;
    zero->OnComplete.Subscribe([&] { ++zeroCalls; });
    stopped->OnComplete.Subscribe([&] { ++stopCalls; });
    zero->StartTimer();
    stopped->StartTimer();
    // Starting never completes a timer on the spot, even with nothing to count, so a listener is
    // not called from inside StartTimer.
    EXPECT_TRUE(zero->IsWork());
    Frames(1);
    EXPECT_FALSE(zero->IsWork());
    EXPECT_EQ(zeroCalls, 1);

    stopped->StopTimer();
    EXPECT_FALSE(stopped->IsWork());
    EXPECT_EQ(stopped->Remaining(), 0);
    // Two seconds of frames, well past the one second the stopped timer had been given.
    Frames(20);
    EXPECT_EQ(stopCalls, 0);
}

TEST_F(TimerServiceTest, AListenerMayStartItsTimerAgain) {
    Timer* t = service.Create(0.2f, false, true);
    int calls = 0;
    t->OnComplete.Subscribe([&] {
        // Only the first call restarts the timer; without the count it would run for ever. The
        // restart must survive the completion that is still in progress, so the timer has to read
        // as working once the frame is over.
        if (++calls == 1) t->StartTimer();
    });
    t->StartTimer();
    Frames(2);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(t->IsWork());
    Frames(2);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(t->IsWork());
}

TEST_F(TimerServiceTest, RemoveByKeyOrTimerDestroysItsObject) {
    Timer* a = service.Create("A", 1, false, true);
    Timer* b = service.Create("B", 1, false, true);
    // These references turn false once their object is destroyed, so they can be tested after the
    // timers themselves are gone.
    engine::Ref<engine::SceneObject> aObject = &a->Object(), bObject = &b->Object();
    service.Remove("A");
    service.Remove(b);
    // An unknown name and a null timer are both accepted and change nothing.
    service.Remove("missing");
    service.Remove(static_cast<Timer*>(nullptr));
    EXPECT_EQ(service.Get("A"), nullptr);
    EXPECT_EQ(service.Get("B"), nullptr);
    EXPECT_TRUE(aObject);  // still there for the rest of the frame
    Frames(1);
    EXPECT_FALSE(aObject);
    EXPECT_FALSE(bObject);
    // Even an exclusive request succeeds, which shows that removal has freed the name.
    EXPECT_NE(service.Create("A", 1, true, true), nullptr);
}

TEST_F(TimerServiceTest, ResetRemovesUnnamedTimersAndKeepsNamedOnes) {
    Timer* shared = service.Create("PropsFeedback", 0.5f, false, true);
    Timer* fire = service.Create(1, false, true);
    Timer* aim = service.Create(0.1f, false, true);
    engine::Ref<engine::SceneObject> fireObject = &fire->Object();
    int aimCalls = 0;
    aim->OnComplete.Subscribe([&] { ++aimCalls; });
    // With 0.1 s to run, this one would complete on the very next frame if removal did not stop
    // it.
    aim->StartTimer();
    shared->StartTimer();

    service.RemoveUnnamed();
    EXPECT_FALSE(aim->IsWork());  // cannot fire for the old level during the rest of the frame
    EXPECT_EQ(service.Get("Timer0"), nullptr);
    EXPECT_EQ(service.Get("PropsFeedback"), shared);
    // The next level's timers start again at Timer0, fresh.
    Timer* next = service.Create(2, false, true);
    EXPECT_EQ(next->Object().Name(), "Timer0");
    // The old timer's object lives until the frame ends, so its address cannot have been reused
    // and the comparison is meaningful.
    EXPECT_NE(next, fire);
    Frames(2);
    EXPECT_FALSE(fireObject);
    EXPECT_EQ(aimCalls, 0);
    EXPECT_TRUE(shared->IsWork());
    EXPECT_EQ(ChildNames(), (std::vector<std::string>{"PropsFeedback", "Timer0"}));
}

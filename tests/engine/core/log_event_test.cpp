// The log's message types, subscribers and stderr sink; the event's subscription rules.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alloc_counter.h"
#include "engine/core/event.h"
#include "engine/core/log.h"

using namespace engine;

TEST(Log, SubscribersGetTextStackTraceAndTypeOfEachKind) {
    struct Got {
        std::string text, stack;
        LogType type;
    };
    std::vector<Got> got;
    auto token = Log::MessageReceived().Subscribe(
        [&](const std::string& text, const std::string& stack, LogType type) { got.push_back({text, stack, type}); });
    Log::SetStderr(false);
    Log::Info("level {} of {}", 3, "start");
    Log::Warning("{:.1f} s late", 1.26);
    Log::Error("missing {}", "clip");
    Log::Exception("thrown: {}", "bad index");
    Log::Assert(true, "never shown");
    Log::Assert(1 + 1 == 3, "arithmetic is {}", "broken");
    Log::Write(LogType::Error, "with a trace", "at Foo()\nat Bar()");
    Log::SetStderr(true, LogType::Warning);
    Log::MessageReceived().Unsubscribe(token);
    Log::Info("after unsubscribing");

    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[0].text, "level 3 of start");
    EXPECT_EQ(got[0].type, LogType::Log);
    EXPECT_EQ(got[1].text, "1.3 s late");
    EXPECT_EQ(got[1].type, LogType::Warning);
    EXPECT_EQ(got[2].type, LogType::Error);
    EXPECT_EQ(got[3].type, LogType::Exception);
    EXPECT_EQ(got[4].text, "arithmetic is broken");
    EXPECT_EQ(got[4].type, LogType::Assert);
    EXPECT_EQ(got[5].stack, "at Foo()\nat Bar()");
    EXPECT_TRUE(got[0].stack.empty());
}

TEST(Log, StderrSinkPrefixesTheTypeAndHonoursItsMinimum) {
    Log::SetStderr(true, LogType::Warning);
    ::testing::internal::CaptureStderr();
    Log::Info("quiet line");
    Log::Warning("loud line");
    Log::Error("broken line");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "[Warning] loud line\n[Error] broken line\n");

    Log::SetStderr(true, LogType::Log);
    ::testing::internal::CaptureStderr();
    Log::Info("plain line");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "plain line\n");
    Log::SetStderr(true, LogType::Warning);

    // LogCapture sees everything while alive, whatever stderr shows.
    LogCapture capture;
    Log::SetStderr(false);
    Log::Info("captured");
    Log::Warning("also captured");
    Log::SetStderr(true, LogType::Warning);
    EXPECT_TRUE(capture.Contains("captured"));
    EXPECT_EQ(capture.Count(LogType::Warning), 1);
    EXPECT_EQ(capture.Lines().size(), 2u);
}

TEST(Log, LinesDoNotAllocateOnceWarmAndLongLinesArriveWhole) {
    Log::SetStderr(false);
    // A subscriber that keeps nothing, as the game has when it plays.
    size_t chars = 0;
    Event<const std::string&, const std::string&, LogType>& received = Log::MessageReceived();
    const auto token = received.Subscribe([&chars](const std::string& text, const std::string&, LogType) { chars += text.size(); });
    const std::string tag = "EnemyInactive, a tag too long to fit in a string's own bytes";
    Log::Info("tag = {}, impulse = {}", tag, 12.5f);  // this thread's first line sets up its buffers
    {
        testing_support::CountAllocations count;
        for (int i = 0; i < 3; ++i) {
            Log::Info("tag = {}, impulse = {}", tag, 12.5f + float(i));
            Log::Warning("Enemy Player: {}{}:{}", 1.25f, 2.0f, 3.5f);
        }
        if (testing_support::kCountingAllocations) {
            EXPECT_EQ(count.Count(), 0u) << "formatting and handing over a usual line allocates";
        }
    }
    EXPECT_EQ(chars, 4 * std::string("tag = " + tag + ", impulse = 12.5").size() + 3 * std::string("Enemy Player: 1.252:3.5").size());
    received.Unsubscribe(token);

    // Longer than the formatting buffer: the whole line still arrives.
    LogCapture capture;
    const std::string longText(3000, 'x');
    Log::Error("long {} end", longText);
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].text, "long " + longText + " end");
    Log::SetStderr(true, LogType::Warning);
}

TEST(Event, InvokesInSubscriptionOrderAndUnsubscribesByToken) {
    Event<int> e;
    std::vector<std::string> calls;
    const auto a = e.Subscribe([&](int v) { calls.push_back("a" + std::to_string(v)); });
    e.Subscribe([&](int v) { calls.push_back("b" + std::to_string(v)); });
    e.Invoke(1);
    e.Unsubscribe(a);
    e.Unsubscribe(a);       // twice: ignored
    e.Unsubscribe(12345);   // unknown: ignored
    e.Invoke(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "b2"}));
    EXPECT_EQ(e.ListenerCount(), 1u);
    e.Clear();
    EXPECT_TRUE(e.Empty());
}

TEST(Event, ListenersMayUnsubscribeAndSubscribeDuringInvoke) {
    Event<> e;
    std::vector<std::string> calls;
    Event<>::Token self = 0, later = 0;
    self = e.Subscribe([&] {
        calls.push_back("self");
        e.Unsubscribe(self);  // removes itself while running
        e.Unsubscribe(later); // and one that has not run yet
        e.Subscribe([&] { calls.push_back("added"); });
    });
    e.Subscribe([&] { calls.push_back("kept"); });
    later = e.Subscribe([&] { calls.push_back("later"); });
    e.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "kept"})) << "a listener added during invoke waits";
    calls.clear();
    e.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"kept", "added"}));

    // A nested invoke from a listener runs the list again without disturbing the outer one.
    Event<int> nested;
    std::vector<int> depths;
    nested.Subscribe([&](int depth) {
        depths.push_back(depth);
        if (depth == 0) nested.Invoke(1);
    });
    nested.Subscribe([&](int depth) { depths.push_back(10 + depth); });
    nested.Invoke(0);
    EXPECT_EQ(depths, (std::vector<int>{0, 1, 11, 10}));
}

TEST(Event, ListenersAddedDuringInvokeLeaveTheRunningOneInPlace) {
    // A listener with captures of its own adds many listeners while it runs, then reads its
    // captures: the running listener must not have moved.
    Event<> e;
    std::vector<std::string> calls;
    const std::string name = "a listener whose captured name is longer than a small string";
    e.Subscribe([&calls, &e, name] {
        for (int i = 0; i < 40; ++i) e.Subscribe([&calls] { calls.push_back("added"); });
        calls.push_back(name);
    });
    e.Invoke();
    EXPECT_EQ(calls, std::vector<std::string>{name});
    EXPECT_EQ(e.ListenerCount(), 41u);
    calls.clear();
    Event<>::Token first = 0;
    e.Clear();

    // Added during an outer invoke, a listener is called by a nested invoke that starts later,
    // can be unsubscribed before it joins, and joins the list once the outer invoke ends.
    bool nestedDone = false;
    first = e.Subscribe([&] {
        calls.push_back("outer");
        if (nestedDone) return;
        nestedDone = true;
        e.Subscribe([&] { calls.push_back("added"); });
        const auto dropped = e.Subscribe([&] { calls.push_back("dropped"); });
        e.Unsubscribe(dropped);
        e.Invoke();
    });
    e.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"outer", "outer", "added"}));
    calls.clear();
    e.Unsubscribe(first);
    e.Invoke();
    EXPECT_EQ(calls, std::vector<std::string>{"added"});
    EXPECT_EQ(e.ListenerCount(), 1u);
}

// The levels' hints in the shipped game: level 1's punch gesture, shown in play until the first
// drag and never again after it; levels 2 and 3's short introductions, each on its own level for a
// few seconds.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../flow/flow_fixture.h"
#include "engine/input/input.h"
#include "engine/ui/rect_transform.h"

namespace {
constexpr const char* kStart = "Canvas/MainScreen/StartArea";
constexpr const char* kHint = "Canvas/GameScreen/DragHint";
constexpr const char* kHand = "Canvas/GameScreen/DragHint/Hand";
}  // namespace

TEST(DragHint, ShowsThePunchGestureOnLevelOneUntilTheFirstDragAndNotAfterARestart) {
    FlowFixture f;
    f.World().StepSeconds(1.0);
    f.TapOn(kStart);
    f.World().StepSeconds(0.5);
    ASSERT_TRUE(f.Shown(kHint));
    // The gesture: the hand drags up the road first, then swipes across up there.
    const auto hand = [&] { return f.Find(kHand)->GetComponent<engine::RectTransform>()->anchoredPosition; };
    std::vector<engine::Vector2> path;
    for (int i = 0; i < 240; ++i) {  // two seconds: a whole gesture
        f.World().Step(1);
        path.push_back(hand());
    }
    float lowest = 1e9f, highest = -1e9f, leftAtTop = 1e9f, rightAtTop = -1e9f;
    for (const auto& p : path) lowest = std::min(lowest, p.y), highest = std::max(highest, p.y);
    for (const auto& p : path)
        if (p.y > highest - 1) leftAtTop = std::min(leftAtTop, p.x), rightAtTop = std::max(rightAtTop, p.x);
    EXPECT_GT(highest - lowest, 300) << "it drags up towards the enemies";
    EXPECT_GT(rightAtTop - leftAtTop, 150) << "and swipes across up there";

    // A press that does not move is no drag; one that moves is.
    f.World().Script().Press({270, 300}).Wait(3);
    f.World().Step(4);
    EXPECT_TRUE(f.Shown(kHint));
    f.World().Script().MoveTo({400, 300}, 4).Release();
    f.World().Step(6);
    EXPECT_FALSE(f.Shown(kHint));

    f.TapOn("Canvas/GameScreen/RestartBtn");
    f.World().StepSeconds(1.0);
    f.TapOn(kStart);
    f.World().StepSeconds(0.5);
    EXPECT_TRUE(f.Shown("Canvas/GameScreen"));
    EXPECT_FALSE(f.Shown(kHint)) << "once dragged, the hint is done for the run";
}

TEST(DragHint, OtherLevelsShowNoHint) {
    TempDir dir;
    {
        engine::PreferenceStore store(dir.Path() + "/prefs.db");
        store.SetInt("level", 2);
        store.Save();
    }
    FlowFixture f(dir.Path());
    ASSERT_EQ(f.Level()->Object().Name(), "Start2");
    f.World().StepSeconds(1.0);
    f.TapOn(kStart);
    f.World().StepSeconds(0.5);
    EXPECT_TRUE(f.Shown("Canvas/GameScreen"));
    EXPECT_FALSE(f.Shown(kHint));
}

TEST(LevelHint, LevelsTwoAndThreeEachIntroduceTheirNewThingForAFewSeconds) {
    const struct { int level; const char* shown; } cases[] = {
        {1, nullptr}, {2, "Canvas/GameScreen/BarrelHint"}, {3, "Canvas/GameScreen/BulletHint"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        TempDir dir;
        {
            engine::PreferenceStore store(dir.Path() + "/prefs.db");
            store.SetInt("level", c.level);
            store.Save();
        }
        FlowFixture f(dir.Path());
        f.World().StepSeconds(1.0);
        f.TapOn(kStart);
        f.World().StepSeconds(1.0);
        for (const char* hint : {"Canvas/GameScreen/BarrelHint", "Canvas/GameScreen/BulletHint"})
            EXPECT_EQ(f.Shown(hint), c.shown && std::string(hint) == c.shown) << hint;
        if (!c.shown) continue;
        f.World().StepSeconds(3.5);
        EXPECT_FALSE(f.Shown(c.shown)) << "gone after its few seconds";
    }
}

// The first level's drag hint in the shipped game: shown in play on level 1 until the first drag,
// never again after it, and never on other levels.

#include <gtest/gtest.h>

#include "../flow/flow_fixture.h"
#include "engine/input/input.h"

namespace {
constexpr const char* kStart = "Canvas/MainScreen/StartArea";
constexpr const char* kHint = "Canvas/GameScreen/DragHint";
constexpr const char* kHand = "Canvas/GameScreen/DragHint/Hand";
}  // namespace

TEST(DragHint, SlidesOnLevelOneUntilTheFirstDragAndNotAfterARestart) {
    FlowFixture f;
    f.World().StepSeconds(1.0);
    f.TapOn(kStart);
    f.World().StepSeconds(0.5);
    ASSERT_TRUE(f.Shown(kHint));
    const float x0 = f.Find(kHand)->GetComponent<engine::RectTransform>()->anchoredPosition.x;
    f.World().StepSeconds(0.4);
    EXPECT_NE(f.Find(kHand)->GetComponent<engine::RectTransform>()->anchoredPosition.x, x0) << "the hand slides";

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

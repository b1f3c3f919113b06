// The progress bar, the star bar and the two-face button, each on a small inline layout.

#include <gtest/gtest.h>

#include "engine/scene/scene_object.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "test_world.h"
#include "ui/elements/double_button.h"
#include "ui/elements/progress_bar.h"
#include "ui/elements/star_bar.h"

using UI::Elements::DoubleButton;
using UI::Elements::ProgressBar;
using UI::Elements::StarBar;

TEST(ProgressBar, InitAndValueClampToZeroToOne) {
    TestWorld tw;
    // The slider is loaded with the range -3 to 7 so that Init has a wrong range to replace with 0
    // to 1.
    auto* o = tw.Spawn(R"({"name": "Bar", "components": [ {"type": "RectTransform"},
        {"type": "Slider", "minValue": -3, "maxValue": 7, "value": 5},
        {"type": "ProgressBar", "slider": {"ref": "#Slider"}} ]})");
    ASSERT_NE(o, nullptr);
    auto* bar = o->GetComponent<ProgressBar>();
    auto* slider = o->GetComponent<engine::Slider>();
    // 2.5 would fit the loaded range; that Value() then gives 1 shows it was clamped to the new
    // one.
    bar->Init(2.5f);
    EXPECT_EQ(slider->minValue, 0);
    EXPECT_EQ(slider->maxValue, 1);
    EXPECT_EQ(bar->Value(), 1);
    const struct {
        float in, out;
    } cases[] = {{-0.2f, 0}, {0, 0}, {0.4f, 0.4f}, {1, 1}, {1.5f, 1}};
    for (const auto& c : cases) {
        bar->SetValue(c.in);
        EXPECT_FLOAT_EQ(bar->Value(), c.out) << c.in;
    }
}

namespace {

// A bar from `min` to `max` with three stars; one star pops in or out in 0.3 s, the slider
// moves in 0.5 s.
class StarBarTest : public ::testing::Test {
protected:
    // Spawns a bar and points bar, slider and star at its parts. A further call adds another bar
    // to the same world and moves the pointers to it, which gives each row of the threshold test
    // stars that no earlier row has touched. The caller still has to call Init.
    StarBar& Make(float min = 0, float max = 1) {
        auto* o = tw.Spawn(R"({"name": "Stars", "components": [ {"type": "RectTransform"}, {"type": "Image"},
            {"type": "Slider", "minValue": )" + std::to_string(min) + R"(, "maxValue": )" + std::to_string(max) + R"(},
            {"type": "StarBar", "slider": {"ref": "#Slider"}, "starDuration": 0.3, "sliderDuration": 0.5,
             "star1": {"ref": "Star1"}, "star2": {"ref": "Star2"}, "star3": {"ref": "Star3"}} ],
          "children": [
            {"name": "Star1", "components": [ {"type": "RectTransform"}, {"type": "Image"} ]},
            {"name": "Star2", "components": [ {"type": "RectTransform"}, {"type": "Image"} ]},
            {"name": "Star3", "components": [ {"type": "RectTransform"}, {"type": "Image"} ]} ]})");
        EXPECT_NE(o, nullptr);
        bar = o->GetComponent<StarBar>();
        slider = o->GetComponent<engine::Slider>();
        for (int i = 0; i < 3; ++i) star[i] = &o->GetTransform().Find("Star" + std::to_string(i + 1))->Object();
        return *bar;
    }
    // A star counts once it is active, even while it waits at scale 0 for its pop, so tests of
    // what can be seen look at the scale too.
    int ActiveStars() const { return int(star[0]->ActiveSelf()) + star[1]->ActiveSelf() + star[2]->ActiveSelf(); }

    // The world owns the spawned objects; the pointers below are good only as long as those
    // objects live in it.
    TestWorld tw;
    StarBar* bar = nullptr;
    engine::Slider* slider = nullptr;
    engine::SceneObject* star[3] = {};
};

}  // namespace

// Init takes the highest values that still earn one, two and three stars, so lower is better and a
// value equal to a threshold keeps its star. Each star count owns a third of the slider, and the
// place between two thresholds gives the place within that third. For 15: (20 - 15) / (20 - 10) =
// 0.5, so the target is 1/3 + 0.5 / 3 = 0.5 with two stars.
TEST_F(StarBarTest, ThresholdsPickTheBandAndTheSliderTarget) {
    const struct {
        float min, max;
        int star3, value, stars;
        float target;
    } cases[] = {
        {0, 1, 10, 0, 3, 1},        {0, 1, 10, 10, 3, 2.0f / 3}, {0, 1, 10, 15, 2, 0.5f},
        {0, 1, 10, 20, 2, 1.0f / 3}, {0, 1, 10, 25, 1, 1.0f / 6}, {0, 1, 10, 30, 1, 0},
        {0, 1, 10, 31, 0, 0},       {0, 1, 10, -5, 3, 1},
        // A lowest threshold of 0: t is 0 at and below it.
        {0, 1, 0, 0, 3, 2.0f / 3}, {0, 1, 0, -4, 3, 2.0f / 3},
        // Another range: the bands are thirds of it, counted from its minimum.
        {1, 4, 10, 15, 2, 2.5f}, {1, 4, 10, 31, 0, 1}, {1, 4, 10, 0, 3, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "range " << c.min << ".." << c.max << ", value " << c.value);
        Make(c.min, c.max).Init(30, 20, c.star3, c.value);
        EXPECT_EQ(bar->Stars(), c.stars);
        // No frame has run since Init, so the slider has to jump to its target here without its
        // 0.5 s move.
        EXPECT_NEAR(slider->value, c.target, 1e-5f);
        EXPECT_EQ(ActiveStars(), 0) << "Init keeps the stars hidden";
        // With false as the second argument nothing is animated, and the stars can be checked
        // without a step.
        bar->SetValue(c.value, false, true);
        EXPECT_EQ(ActiveStars(), c.stars);
        for (int i = 0; i < c.stars; ++i) EXPECT_EQ(star[i]->ActiveSelf(), true) << "the first stars light";
    }
}

TEST_F(StarBarTest, IncrementPastAThresholdPopsTheThirdStarOut) {
    Make().Init(30, 20, 10, 10);
    // Lights all three stars without animation, so the pop-out below starts from a settled bar.
    bar->SetValue(10, false, true);
    ASSERT_EQ(ActiveStars(), 3);
    // 11 is one above the three-star threshold of 10, which costs the third star.
    bar->Increment();
    EXPECT_EQ(bar->Value(), 11);
    EXPECT_EQ(bar->Stars(), 2);
    // Halfway through the 0.3 s pop: the star has shrunk but must stay active until the pop ends.
    tw.StepSeconds(0.15);
    EXPECT_TRUE(star[2]->ActiveSelf()) << "still popping out";
    EXPECT_LT(star[2]->GetTransform().LocalScale().x, 1);
    EXPECT_GT(slider->value, 0.6f) << "the slider is on its way";
    // 0.55 s in all, past both the pop and the 0.5 s slider move.
    tw.StepSeconds(0.4);
    EXPECT_FALSE(star[2]->ActiveSelf());
    EXPECT_TRUE(star[0]->ActiveSelf() && star[1]->ActiveSelf());
    EXPECT_NEAR(slider->value, 1.0f / 3 + 0.9f / 3, 1e-5f);  // 11 is 90 % of the way from 20 to 10
    bar->Decrement();
    tw.StepSeconds(0.6);
    EXPECT_EQ(ActiveStars(), 3);
    // The pop-out shrank this star, so its return has to bring the scale back as well as the
    // active flag.
    EXPECT_EQ(star[2]->GetTransform().LocalScale(), engine::Vector3(1));
    EXPECT_NEAR(slider->value, 2.0f / 3, 1e-5f);
}

TEST_F(StarBarTest, GainedStarsPopInOneAfterAnother) {
    // 31 lies above the one-star threshold of 30, so the bar starts with no stars and gains all
    // three at once.
    Make().Init(30, 20, 10, 31);
    bar->SetValue(0, true, true);
    EXPECT_EQ(ActiveStars(), 3) << "activated at once, shown in turn";
    // The waits add up to 0.15, 0.45 and 0.75 s, the middle of each 0.3 s pop when the stars
    // follow one another.
    const struct {
        double at;
        bool grown[3];
    } checks[] = {{0.15, {true, false, false}}, {0.3, {true, true, false}}, {0.3, {true, true, true}}};
    for (const auto& c : checks) {
        tw.StepSeconds(c.at);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(star[i]->GetTransform().LocalScale().x > 0, c.grown[i]) << i;
    }
    // Now at 1.15 s, past the end of the last pop at 0.9 s.
    tw.StepSeconds(0.4);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(star[i]->GetTransform().LocalScale(), engine::Vector3(1)) << i;
}

TEST_F(StarBarTest, TheCountAlreadyShownChangesNothingEvenAfterHandEdits) {
    Make().Init(30, 20, 10, 0);
    bar->SetValue(0, false, true);
    ASSERT_EQ(ActiveStars(), 3);
    // Hidden behind the bar's back. The bar compares star counts and not the objects, so 5, also
    // worth three stars, does not bring it back.
    star[1]->SetActive(false);
    bar->SetValue(5, false, true);
    EXPECT_FALSE(star[1]->ActiveSelf()) << "still three stars: nothing to do";
    // 15 is worth two stars. The change of count sets the second star again too, although only the
    // third one was lost.
    bar->SetValue(15, false, true);
    EXPECT_TRUE(star[0]->ActiveSelf());
    EXPECT_TRUE(star[1]->ActiveSelf());
    EXPECT_EQ(star[1]->GetTransform().LocalScale(), engine::Vector3(1));
    EXPECT_FALSE(star[2]->ActiveSelf());
}

TEST_F(StarBarTest, EnableAnimationFadesTheBarInThenShowsTheStars) {
    Make().Init(30, 20, 10, 15);
    auto* image = bar->Object().GetComponent<engine::Image>();
    // The fade ends at the image's own alpha, so that is read before EnableAnimation sets it to 0.
    const float alpha = image->color.a;
    bar->EnableAnimation(0.2f);
    EXPECT_EQ(image->color.a, 0);
    EXPECT_EQ(ActiveStars(), 0);
    // Just past the 0.2 s fade, whose end is what activates the stars.
    tw.StepSeconds(0.25);
    EXPECT_FLOAT_EQ(image->color.a, alpha);
    EXPECT_EQ(ActiveStars(), 2);
    // 0.75 s after the fade, enough for two pops in turn (0.6 s) and for the slider's 0.5 s.
    tw.StepSeconds(0.7);
    EXPECT_EQ(star[1]->GetTransform().LocalScale(), engine::Vector3(1));
    EXPECT_NEAR(slider->value, 0.5f, 1e-5f);
}

namespace {

// A two-face button whose zooms take 0.2 s each, counting the accepted clicks of each face.
class DoubleButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* o = tw.Spawn(R"({"name": "Double", "components": [ {"type": "RectTransform"},
            {"type": "DoubleButton", "animDuration": 0.2, "FirstButton": {"ref": "First#Button"},
             "SecondButton": {"ref": "Second#Button"}, "Pointer": {"ref": "Pointer"}} ],
          "children": [
            {"name": "First", "components": [ {"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"} ]},
            {"name": "Second", "components": [ {"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"} ]},
            {"name": "Pointer", "components": [ {"type": "RectTransform"}, {"type": "Image"} ]} ]})");
        ASSERT_NE(o, nullptr);
        db = o->GetComponent<DoubleButton>();
        db->onClickFirst.Subscribe([this] { ++first; });
        db->onClickSecond.Subscribe([this] { ++second; });
        // Puts the first face forward, the state from which each test of this fixture starts.
        db->Reset();
    }
    engine::Vector3 Scale(const char* face) { return db->GetTransform().Find(face)->LocalScale(); }
    // Clicks both faces and reports which ones were accepted.
    std::pair<bool, bool> ClickBoth() {
        // The counts are compared with those from just before, so this can be called repeatedly.
        // It is no mere query: an accepted click fires the listeners and starts a swap like any
        // other.
        const int f = first, s = second;
        db->OnClickFirst();
        db->OnClickSecond();
        return {first > f, second > s};
    }

    TestWorld tw;
    DoubleButton* db = nullptr;
    int first = 0, second = 0;
};

}  // namespace

TEST_F(DoubleButtonTest, ResetShowsTheFirstFaceOnlyClickable) {
    EXPECT_EQ(Scale("First"), engine::Vector3(1));
    EXPECT_EQ(Scale("Second"), engine::Vector3(0));
    EXPECT_FALSE(db->FirstLocked());
    EXPECT_TRUE(db->SecondLocked());
    EXPECT_FALSE(db->GetTransform().Find("Pointer")->Object().ActiveSelf());
    // The lock is checked inside OnClickSecond, so even a direct call that bypasses the Button is
    // dropped.
    db->OnClickSecond();
    EXPECT_EQ(second, 0);
}

TEST_F(DoubleButtonTest, FacesSwapAndEachAcceptsClicksOnlyOnceShown) {
    db->OnClickFirst();
    // The click is reported at once, before either face has moved.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(Scale("Second"), engine::Vector3(0));
    // Both faces are locked for the whole swap: first zooms out, then second zooms in.
    for (double t : {0.1, 0.15, 0.1}) {
        // The swap takes 2 * 0.2 = 0.4 s. The clicks come at 0.1 s, in the first face's zoom-out,
        // and at 0.25 and 0.35 s, in the second face's zoom-in; the step after the loop reaches
        // 0.45 s.
        tw.StepSeconds(t);
        EXPECT_EQ(ClickBoth(), std::make_pair(false, false)) << "mid-swap";
    }
    tw.StepSeconds(0.1);
    EXPECT_EQ(Scale("First"), engine::Vector3(0));
    EXPECT_EQ(Scale("Second"), engine::Vector3(1));
    EXPECT_TRUE(db->FirstLocked());
    EXPECT_FALSE(db->SecondLocked());

    db->OnClickFirst();
    EXPECT_EQ(first, 1) << "the hidden face stays locked";
    db->OnClickSecond();
    EXPECT_EQ(second, 1);
    tw.StepSeconds(0.45);
    EXPECT_EQ(Scale("First"), engine::Vector3(1));
    EXPECT_EQ(Scale("Second"), engine::Vector3(0));
    EXPECT_EQ(ClickBoth(), std::make_pair(true, false));
}

TEST_F(DoubleButtonTest, LockStopsBothFacesAndUnlockRestoresTheShownOne) {
    for (bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "second face shown" : "first face shown");
        if (swapped) {
            db->ShowSecondButton();
            // The swap has to finish before Lock, so that a settled face is there for Unlock to
            // restore.
            tw.StepSeconds(0.45);
        }
        db->Lock();
        EXPECT_EQ(ClickBoth(), std::make_pair(false, false));
        db->Unlock();
        const int f = first, s = second;
        // The hidden face is clicked first in both branches. An accepted click on the shown face
        // starts a swap that locks both, after which a refusal would prove nothing about Unlock.
        if (swapped) {
            db->OnClickFirst();
            EXPECT_EQ(first, f) << "the hidden face stays locked";
            db->OnClickSecond();
            EXPECT_EQ(second, s + 1);
        } else {
            db->OnClickSecond();
            EXPECT_EQ(second, s) << "the hidden face stays locked";
            db->OnClickFirst();
            EXPECT_EQ(first, f + 1);
        }
        // Lets the swap started by the accepted click run out, so the next round begins at rest.
        tw.StepSeconds(0.45);
        db->Reset();
    }
}

TEST_F(DoubleButtonTest, ActiveAndInactiveAnimateOnlyWhenTheScaleChanges) {
    tw.StepSeconds(0.1);
    auto& tweens = tw.World().Get<engine::Tweens>();
    // Each row holds the starting scale, the call to make, whether it should start a tween and the
    // final scale. Active at scale 1 and Inactive at scale 0 are already where they should end, so
    // they start none.
    const struct {
        float scale;
        bool active;
        bool animates;
        float end;
    } cases[] = {{0, false, false, 0}, {1, true, false, 1}, {1, false, true, 0}, {0, true, true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.active ? "Active" : "Inactive") << " at scale " << c.scale);
        // This is the scale of the whole button, not of one of its faces.
        db->GetTransform().SetLocalScale(engine::Vector3(c.scale));
        // Taken right before the call, so that a rise means the call itself started a tween.
        const int playing = tweens.PlayingCount();
        c.active ? db->Active() : db->Inactive();
        EXPECT_EQ(tweens.PlayingCount() > playing, c.animates);
        tw.StepSeconds(0.25);
        EXPECT_EQ(db->GetTransform().LocalScale(), engine::Vector3(c.end));
    }
}

TEST(DoubleButton, ListenersSavedUnderTheOldFieldNameStillFire) {
    TestWorld tw;
    // onClick1 is read as the first face's listener list. Its one listener turns on the inactive
    // Pointer, which makes the call visible without a subscription from the test. The button is
    // clicked as loaded, with no Reset before.
    auto* o = tw.Spawn(R"({"name": "Double", "components": [ {"type": "RectTransform"},
        {"type": "DoubleButton", "FirstButton": {"ref": "First#Button"}, "SecondButton": {"ref": "Second#Button"},
         "Pointer": {"ref": "Pointer"},
         "onClick1": [ {"target": {"ref": "#DoubleButton"}, "method": "ShowPointer"} ]} ],
      "children": [
        {"name": "First", "components": [ {"type": "RectTransform"}, {"type": "Button"} ]},
        {"name": "Second", "components": [ {"type": "RectTransform"}, {"type": "Button"} ]},
        {"name": "Pointer", "active": false, "components": [ {"type": "RectTransform"} ]} ]})");
    ASSERT_NE(o, nullptr);
    auto* db = o->GetComponent<DoubleButton>();
    auto* pointer = &o->GetTransform().Find("Pointer")->Object();
    ASSERT_FALSE(pointer->ActiveSelf());
    db->OnClickFirst();
    EXPECT_TRUE(pointer->ActiveSelf());
}

TEST_F(StarBarTest, DestroyedDuringItsFadeInItCallsNothingBack) {
    Make().Init(30, 20, 10, 0);
    // The end of this fade would show the stars. The object is destroyed while the fade runs, and
    // 0.5 s takes the world past the moment of that callback; no playing tween may remain.
    bar->EnableAnimation(0.2f);
    tw.World().Destroy(&bar->Object());
    tw.StepSeconds(0.5);
    EXPECT_EQ(tw.World().Get<engine::Tweens>().PlayingCount(), 0);
}

TEST_F(DoubleButtonTest, RemovedDuringASwapItCallsNothingBack) {
    // The object and the second face are fetched beforehand, since db must not be used once it is
    // destroyed.
    engine::SceneObject& control = db->Object();
    engine::Transform* secondFace = db->GetTransform().Find("Second");
    db->OnClickFirst();
    // Only the component is destroyed. The object and its faces stay, and the zooms already under
    // way carry on to their 0.4 s end.
    tw.World().Destroy(db);
    tw.StepSeconds(0.5);
    EXPECT_EQ(control.GetComponent<DoubleButton>(), nullptr);
    EXPECT_EQ(secondFace->LocalScale(), engine::Vector3(1)) << "the faces finish their zooms";
}

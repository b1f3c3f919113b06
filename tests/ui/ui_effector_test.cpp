// The UI effects: start poses set at once, end poses reached by the returned tweens.

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "test_world.h"
#include "ui/ui_effector.h"

using namespace engine;

namespace {

// Runs each effect on elements built under a fresh canvas, checks the pose it sets immediately,
// then steps the test world and checks where the tween ends. SetUp must have made the canvas
// before an element is created without a parent, because that canvas is the fallback. The helpers
// return references to the new objects and graphics, so a test can set a starting state and read
// the same component after playing.
class Effects : public ::testing::Test {
protected:
    void SetUp() override {
        canvas = &tw.Create("Canvas");
        canvas->AddComponent<Canvas>();
    }
    // Adds the RectTransform that slides and rotations need. A test that wants an object without
    // one calls tw.Create directly.
    SceneObject& Element(const char* name, SceneObject* parent = nullptr) {
        SceneObject& o = tw.Create(name, &(parent ? parent : canvas)->GetTransform());
        o.AddComponent<RectTransform>();
        return o;
    }
    Image& WithImage(SceneObject& o, Color c) {
        auto& i = o.AddComponent<Image>();
        i.color = c;
        return i;
    }
    Text& WithText(SceneObject& o, Color c) {
        auto& t = o.AddComponent<Text>();
        t.color = c;
        return t;
    }
    // Steps 0.05 s beyond the given time so the tween is past its end, which the exact comparisons
    // of end poses rely on. Play(0.3f) advances about 0.35 s.
    void Play(float seconds) { tw.StepSeconds(seconds + 0.05); }

    TestWorld tw;
    // Null until SetUp runs; the object is created through tw.
    SceneObject* canvas = nullptr;
};

}  // namespace

TEST_F(Effects, FadeInRestoresTheAlphaTheImageHadWhenTheEffectWasMade) {
    SceneObject& a = Element("A");
    Image& half = WithImage(a, {1, 0, 0, 0.5f});
    // The target alpha, 0.5 here, is read from the image before the effect sets it to 0, so the
    // order inside the effect matters.
    UIEffector::FadeInImage(half, 0.3f, Ease::Linear);
    EXPECT_EQ(half.color, Color(1, 0, 0, 0));  // invisible at once
    Play(0.3f);
    EXPECT_EQ(half.color, Color(1, 0, 0, 0.5f));

    // Already invisible: stays so. And a second fade-in made before the first plays has
    // nothing to restore either.
    SceneObject& b = Element("B");
    Image& hidden = WithImage(b, {0, 1, 0, 0});
    UIEffector::FadeInImage(hidden, 0.3f, Ease::Linear);
    SceneObject& c = Element("C");
    Image& twice = WithImage(c, {0, 0, 1, 1});
    Tween first = UIEffector::FadeInImage(twice, 0.3f, Ease::Linear);
    // The first call has already set alpha to 0, so this one records 0 as its target.
    Tween second = UIEffector::FadeInImage(twice, 0.3f, Ease::Linear);
    // Leaves the second tween as the sole driver of the colour. The first would otherwise be
    // pulling alpha back towards 1 at the same time.
    first.Kill();
    Play(0.3f);
    EXPECT_EQ(hidden.color.a, 0);
    EXPECT_EQ(twice.color.a, 0);
    EXPECT_TRUE(second.IsComplete());
}

TEST_F(Effects, FadeInElementFadesOnlyTheActivePartsAllTogether) {
    SceneObject& panel = Element("Panel");
    Image& back = WithImage(panel, {1, 1, 1, 1});
    SceneObject& title = Element("Title", &panel);
    Text& label = WithText(title, {0, 0, 0, 0.8f});
    SceneObject& off = Element("Off", &panel);
    Image& offImage = WithImage(off, {1, 0, 0, 1});
    SceneObject& offChild = Element("OffChild", &off);
    Text& offText = WithText(offChild, {1, 1, 0, 1});
    // Switches off the whole branch, so neither the object's own image nor the text on its child
    // may be touched by the fade.
    off.SetActive(false);

    Sequence s = UIEffector::FadeInElement(panel, 0.4f, Ease::OutQuad);
    // Two graphics fade, yet the length is 0.4 and not 0.8: the tweens run side by side.
    EXPECT_FLOAT_EQ(s.Duration(), 0.4f);
    EXPECT_EQ(back.color.a, 0);
    EXPECT_EQ(label.color.a, 0);
    EXPECT_EQ(offImage.color, Color(1, 0, 0, 1));
    EXPECT_EQ(offText.color, Color(1, 1, 0, 1));
    tw.StepSeconds(0.2);
    // At half time out-quad gives 1 - 0.5 * 0.5 = 0.75.
    EXPECT_GT(back.color.a, 0.5f);  // out-quad: past half way at half time
    EXPECT_LT(back.color.a, 1);
    Play(0.2f);
    EXPECT_EQ(back.color.a, 1);
    // Each graphic returns to its own alpha, not to a common 1.
    EXPECT_FLOAT_EQ(label.color.a, 0.8f);
    EXPECT_EQ(offImage.color, Color(1, 0, 0, 1));

    // Nothing to fade: an empty sequence.
    SceneObject& bare = Element("Bare");
    EXPECT_FLOAT_EQ(UIEffector::FadeInElement(bare, 0.4f, Ease::Linear).Duration(), 0);
}

TEST_F(Effects, FadeOutElementReachesTheElementsOwnGraphicsEvenWhenItIsInactive) {
    SceneObject& popup = Element("Popup");
    Image& own = WithImage(popup, {1, 1, 1, 1});
    Text& ownText = WithText(popup, {0, 0, 0, 1});
    SceneObject& child = Element("Child", &popup);
    Image& childImage = WithImage(child, {0, 1, 0, 1});
    // Deactivated before the effect is made, because the graphics to fade are picked at that
    // moment.
    popup.SetActive(false);
    UIEffector::FadeOutElement(popup, 0.25f, Ease::Linear);
    EXPECT_EQ(own.color.a, 1);  // no start pose
    Play(0.25f);
    // The tween advances although its object is inactive, and only alpha changes; red, green and
    // blue keep their values.
    EXPECT_EQ(own.color, Color(1, 1, 1, 0));
    EXPECT_EQ(ownText.color, Color(0, 0, 0, 0));
    EXPECT_EQ(childImage.color.a, 1);  // below an inactive element: not found
}

TEST_F(Effects, ZoomsSetTheirStartAndEndAtTheirScale) {
    SceneObject& a = Element("A");
    // Unequal scales away from 1 show which axes an effect writes and which it leaves alone.
    a.GetTransform().SetLocalScale({0.5f, 0.7f, 1});
    // The end scale is the argument, 1.2 on each axis; the earlier 0.5 and 0.7 are not restored.
    UIEffector::ZoomInElement(a, 0.3f, Vector3(1.2f), Ease::OutBack);
    EXPECT_EQ(a.GetTransform().LocalScale(), Vector3(0));
    SceneObject& b = Element("B");
    b.GetTransform().SetLocalScale({0.5f, 0.7f, 1});
    UIEffector::ZoomInYElement(b, 0.3f, Ease::Linear);
    // Only Y is set to zero. It later grows to 1, not back to 0.7, while X stays at 0.5.
    EXPECT_EQ(b.GetTransform().LocalScale(), Vector3(0.5f, 0, 1));
    SceneObject& c = Element("C");
    c.GetTransform().SetLocalScale({0.5f, 0.7f, 1});
    UIEffector::ZoomOutXElement(c, 0.3f, Ease::Linear);
    EXPECT_EQ(c.GetTransform().LocalScale(), Vector3(0.5f, 0.7f, 1));  // out forms set nothing
    SceneObject& d = Element("D");
    UIEffector::ZoomOutElement(d, 0.3f, Ease::Linear);
    Play(0.3f);
    EXPECT_EQ(a.GetTransform().LocalScale(), Vector3(1.2f));
    EXPECT_EQ(b.GetTransform().LocalScale(), Vector3(0.5f, 1, 1));
    EXPECT_EQ(c.GetTransform().LocalScale(), Vector3(0, 0.7f, 1));
    EXPECT_EQ(d.GetTransform().LocalScale(), Vector3(0));
}

TEST_F(Effects, SlidesStartDisplacedAndComeBackOrLeaveByTheOffset) {
    // Poses are for a rest position of (0, 50) and an offset of 1100. The direction in the name is
    // the way the element travels, with Y growing upwards: sliding in up starts at 50 - 1100 =
    // -1050 and rises to 50, sliding out up ends at 50 + 1100 = 1150.
    const struct {
        Tween (*effect)(SceneObject&, float, float, Ease);
        Vector2 atOnce, atEnd;
    } cases[] = {
        {&UIEffector::SlideInRightElement, {-1100, 50}, {0, 50}},
        {&UIEffector::SlideInLeftElement, {1100, 50}, {0, 50}},
        {&UIEffector::SlideInUpElement, {0, 50 - 1100}, {0, 50}},
        {&UIEffector::SlideInDownElement, {0, 50 + 1100}, {0, 50}},
        {&UIEffector::SlideOutRightElement, {0, 50}, {1100, 50}},
        {&UIEffector::SlideOutLeftElement, {0, 50}, {-1100, 50}},
        {&UIEffector::SlideOutUpElement, {0, 50}, {0, 1150}},
        {&UIEffector::SlideOutDownElement, {0, 50}, {0, -1050}},
    };
    int i = 0;
    for (const auto& c : cases) {
        SceneObject& o = Element("Slide");
        auto& rt = *o.GetComponent<RectTransform>();
        // A Y other than zero shows that the offset is added to the current position and that the
        // other axis is kept.
        rt.anchoredPosition = {0, 50};
        // Out-back overshoots on the way, but the final value must still be exact.
        c.effect(o, 1100, 0.5f, Ease::OutBack);
        EXPECT_EQ(rt.anchoredPosition, c.atOnce) << "case " << i;
        Play(0.5f);
        EXPECT_EQ(rt.anchoredPosition, c.atEnd) << "case " << i;
        ++i;
    }
}

TEST_F(Effects, RotateInTurnsHalfWayRoundInOppositeDirectionsAndEndsUpright) {
    SceneObject& right = Element("Right");
    SceneObject& left = Element("Left");
    UIEffector::RotateInRightElement(right, 1, Ease::Linear);
    UIEffector::RotateInLeftElement(left, 1, Ease::Linear);
    EXPECT_NEAR(right.GetTransform().EulerAngles().z, 180, 1e-3f);
    EXPECT_NEAR(left.GetTransform().EulerAngles().z, 180, 1e-3f);
    tw.StepSeconds(0.25);
    // A quarter of the way: clockwise means Z falling towards 135, counter-clockwise rising to 225.
    EXPECT_NEAR(right.GetTransform().EulerAngles().z, 135, 2);
    EXPECT_NEAR(left.GetTransform().EulerAngles().z, 225, 2);
    Play(0.75f);
    // Compares rotations by the angle between them, since a Z close to upright may read as just
    // above 0 or just below 360.
    for (SceneObject* o : {&right, &left}) {
        EXPECT_LT(Angle(o->GetTransform().Rotation(), QuatIdentity()), 0.01f) << o->Name();
    }

    // Out: half a turn from wherever it stands.
    UIEffector::RotateOutRightElement(right, 1, Ease::Linear);
    UIEffector::RotateOutLeftElement(left, 1, Ease::Linear);
    tw.StepSeconds(0.5);
    EXPECT_NEAR(right.GetTransform().EulerAngles().z, 270, 2);  // 0 falling to -180: -90
    // The opposite turn: 0 rising to 180 is at 90 half way.
    EXPECT_NEAR(left.GetTransform().EulerAngles().z, 90, 2);
    Play(0.5f);
    // Ends at -180, which reads as 180.
    EXPECT_NEAR(right.GetTransform().EulerAngles().z, 180, 0.01f);
}

TEST_F(Effects, WithoutALayoutBoxSlidesAndTurnsMoveNothingButKeepTheirLength) {
    // Made without Element, so it has no RectTransform. The log must name the object, and the
    // returned tween keeps the requested length, so anything timed by it is not shortened.
    SceneObject& plain = tw.Create("Plain");
    LogCapture log;
    Tween t = UIEffector::SlideInUpElement(plain, 100, 0.5f, Ease::Linear);
    EXPECT_TRUE(log.Contains("Plain"));
    EXPECT_FLOAT_EQ(t.Duration(), 0.5f);
    EXPECT_FLOAT_EQ(UIEffector::RotateInLeftElement(plain, 0.3f, Ease::Linear).Duration(), 0.3f);
    Play(0.5f);
    EXPECT_EQ(plain.GetTransform().Rotation(), QuatIdentity());
}

TEST_F(Effects, IncrementScoreCountsUpOrDownAndShowsTheStartAtOnce) {
    SceneObject& o = Element("Score");
    Text& label = WithText(o, {1, 1, 1, 1});

    // Equal start and end values: the text is written at once and stays the same for the whole
    // duration.
    UIEffector::IncrementScore(label, 5, 5, "+{0}", 0.5f, Ease::OutQuad);
    EXPECT_EQ(label.text, "+5");
    tw.StepSeconds(0.2);
    EXPECT_EQ(label.text, "+5");
    Play(0.3f);
    EXPECT_EQ(label.text, "+5");

    // This overload starts from 0 and shows the bare number; half of 30 is 15 after 0.5 s. The
    // previous count has finished, so the label can be reused.
    UIEffector::IncrementScore(label, 30, 1.0f, Ease::Linear);
    EXPECT_EQ(label.text, "0");
    tw.StepSeconds(0.5);
    EXPECT_EQ(label.text, "15");
    Play(0.5f);
    EXPECT_EQ(label.text, "30");

    // Down, and through negative numbers.
    UIEffector::IncrementScore(label, 10, -10, 1.0f, Ease::Linear);
    EXPECT_EQ(label.text, "10");
    // A quarter of the way from 10 to -10 is 10 - 20 * 0.25 = 5.
    tw.StepSeconds(0.25);
    EXPECT_EQ(label.text, "5");
    Play(0.75f);
    EXPECT_EQ(label.text, "-10");

    UIEffector::IncrementScore(label, 1234, "{0:N2} coins", 0.1f, Ease::Linear);
    EXPECT_EQ(label.text, "0 coins");
    Play(0.1f);
    EXPECT_EQ(label.text, "1234 coins");  // no grouping, no decimals: the number is text already
}

TEST(UIEffectorFormat, PutsTheTextIntoPlaceholderZero) {
    // A number format after the colon is accepted and ignored, while a width after the comma pads:
    // 4 aligns right, -4 aligns left. Doubled braces become single ones, and spaces around the
    // index are allowed. Another index, an unclosed brace or a width that is not a number leaves
    // the text as written.
    const struct {
        const char* format;
        const char* out;
    } cases[] = {
        {"{0}", "7"},          {"+{0}", "+7"},           {"{0:N2}", "7"},     {"{0:D5}", "7"},
        {"[{0,4}]", "[   7]"}, {"[{0,-4}]", "[7   ]"},   {"{{0}} {0}", "{0} 7"}, {"{0}{0}", "77"},
        {"{1}", "{1}"},        {"none", "none"},         {"{0", "{0"},       {"}", "}"},
        {"{ 0 }", "7"},        {"{0,x}", "{0,x}"},
    };
    for (const auto& c : cases) EXPECT_EQ(UIEffector::FormatText(c.format, "7"), c.out) << c.format;
}

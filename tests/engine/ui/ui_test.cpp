// Canvas scaling, layout, hit testing, buttons and sliders, headless.

#include <gtest/gtest.h>

#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_tweens.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_tweens.h"
#include "test_world.h"

using namespace engine;

// Builds small canvases and elements in a TestWorld and checks what follows from them: canvas
// scale, rectangles, what a press hits, clicks, slider values and tweened colours. Presses go in
// as scripted taps and drags in pixels and take effect as the world steps, while Raycast and
// LayOut are asked directly. The fixture holds one canvas at scale 1.5 on which tests place
// elements in canvas units around the centre; the tests on scaling and anchors set up their own
// screens. The last test fades mesh renderers and needs no canvas.
TEST(Canvas, ScalesTheReferenceLayoutOntoWideAndTallScreens) {
    const struct {
        CanvasScaleMode mode;
        float match;
        int w, h;
        // Fit takes the smaller of w / 720 and h / 1280, so the whole reference layout stays on
        // screen: 1920x1080 gives min(2.67, 0.84375). MatchWidthOrHeight goes from the width ratio
        // at match 0 to the height ratio at 1; at 0.5 the ratios 2 and 1 of 1440x1280 give their
        // geometric mean, 1.41421, not 1.5.
        float scale;
        Vector2 canvas;
    } cases[] = {
        {CanvasScaleMode::Fit, 0, 720, 1280, 1, {720, 1280}},
        {CanvasScaleMode::Fit, 0, 1080, 1920, 1.5f, {720, 1280}},
        {CanvasScaleMode::Fit, 0, 1080, 2520, 1.5f, {720, 1680}},     // 9:21, taller: more height
        {CanvasScaleMode::Fit, 0, 1920, 1080, 0.84375f, {2275.56f, 1280}},  // wide: more width
        {CanvasScaleMode::MatchWidthOrHeight, 0, 1080, 2520, 1.5f, {720, 1680}},
        {CanvasScaleMode::MatchWidthOrHeight, 1, 1080, 2520, 1.96875f, {548.57f, 1280}},
        {CanvasScaleMode::MatchWidthOrHeight, 0.5f, 1440, 1280, 1.41421f, {1018.23f, 905.1f}},
    };
    for (const auto& c : cases) {
        TestWorld tw;
        tw.SetScreen(c.w, c.h);
        auto& canvas = tw.Create("Canvas").AddComponent<Canvas>();
        canvas.scaleMode = c.mode;
        canvas.matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas.ScaleFactor(), c.scale, 1e-4f) << c.w << "x" << c.h;
        EXPECT_NEAR(canvas.CanvasSize().x, c.canvas.x, 0.05f) << c.w << "x" << c.h;
        EXPECT_NEAR(canvas.CanvasSize().y, c.canvas.y, 0.05f) << c.w << "x" << c.h;
    }
}

TEST(RectTransform, AnchorsKeepACornerElementInItsCornerOnAnyScreen) {
    for (const Vector2 screen : {Vector2(720, 1280), Vector2(1080, 2520), Vector2(1920, 1080)}) {
        TestWorld tw;
        tw.SetScreen(int(screen.x), int(screen.y));
        SceneObject& canvas = tw.Create("Canvas");
        auto& c = canvas.AddComponent<Canvas>();
        SceneObject& badge = tw.Create("Badge", &canvas.GetTransform());
        auto& rt = badge.AddComponent<RectTransform>();
        // Anchors and pivot share the top-right corner, so anchoredPosition is the offset between
        // the two corners whatever the screen size; at a scale of 1.5, -20 units are 30 pixels.
        rt.anchorMin = rt.anchorMax = rt.pivot = {1, 1};
        rt.anchoredPosition = {-20, -20};
        rt.sizeDelta = {100, 50};
        // The badge's top-right corner sits 20 canvas units in from the screen's top-right corner.
        const Vector2 corner = ApplyAffine(rt.LocalToScreen(), rt.LocalRect().max);
        EXPECT_NEAR(corner.x, screen.x - 20 * c.ScaleFactor(), 1e-2f);
        EXPECT_NEAR(corner.y, screen.y - 20 * c.ScaleFactor(), 1e-2f);
        // A stretched panel fills its parent minus its insets.
        SceneObject& panel = tw.Create("Panel", &canvas.GetTransform());
        auto& p = panel.AddComponent<RectTransform>();
        p.anchorMin = {0, 0};
        p.anchorMax = {1, 1};
        // With stretched anchors sizeDelta is added to the parent's size, so -40 makes a 720 wide
        // canvas hold a 680 wide panel.
        p.sizeDelta = {-40, -40};
        EXPECT_NEAR(p.Size().x, c.CanvasSize().x - 40, 1e-2f);
        EXPECT_NEAR(p.Size().y, c.CanvasSize().y - 40, 1e-2f);
    }
}

class UiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Px below has the centre (540, 960) and the factor 1.5 of this screen written into it, so
        // the two must change together.
        tw.SetScreen(1080, 1920);  // canvas scale 1.5
        canvas = &tw.Create("Canvas");
        canvas->AddComponent<Canvas>();
    }
    // Elements start out centred on their parent, and a later one lies over earlier siblings, so
    // the order of calls in a test decides what is on top.
    SceneObject& Element(const char* name, Vector2 size, Transform* parent = nullptr) {
        SceneObject& o = tw.Create(name, parent ? parent : &canvas->GetTransform());
        o.AddComponent<RectTransform>().sizeDelta = size;
        return o;
    }
    // Canvas units from the centre of the screen to pixels.
    Vector2 Px(float x, float y) const { return Vector2(540, 960) + Vector2(x, y) * 1.5f; }
    TestWorld tw;
    SceneObject* canvas = nullptr;
};

TEST_F(UiFixture, HitTestingFollowsRotationAndScale) {
    SceneObject& b = Element("Button", {200, 100});
    b.AddComponent<Image>();
    int clicks = 0;
    b.AddComponent<Button>().onClick.Subscribe([&] { ++clicks; });
    UiSystem& ui = tw.World().Get<UiSystem>();

    // Upright: 200 wide and 100 high.
    EXPECT_NE(ui.Raycast(Px(90, 0)), nullptr);
    EXPECT_EQ(ui.Raycast(Px(0, 70)), nullptr);

    // A quarter turn and double size: now 200 wide and 400 high on screen.
    b.GetTransform().SetLocalEulerAngles({0, 0, 90});
    b.GetTransform().SetLocalScale({2, 2, 1});
    // Half extents are now 100 across and 200 up, which puts 190 up inside and 110 across or 210
    // up outside.
    EXPECT_NE(ui.Raycast(Px(0, 190)), nullptr);
    EXPECT_NE(ui.Raycast(Px(-95, -190)), nullptr);
    EXPECT_EQ(ui.Raycast(Px(110, 0)), nullptr);
    EXPECT_EQ(ui.Raycast(Px(0, 210)), nullptr);
    tw.Tap(Px(0, 190));
    EXPECT_EQ(clicks, 1);

    // 45° and scale 1: the corner region of the unrotated box is now outside.
    b.GetTransform().SetLocalEulerAngles({0, 0, 45});
    b.GetTransform().SetLocalScale({1, 1, 1});
    // Turned back by 45°, (-90, 40) lands at about (-35, 92), beyond the half height of 50, though
    // it was inside the upright box. (60, 60) lands at about (85, 0), inside, though the upright
    // box missed it.
    EXPECT_EQ(ui.Raycast(Px(-90, 40)), nullptr);
    EXPECT_NE(ui.Raycast(Px(60, 60)), nullptr);

    // Zoomed to nothing: not hit at all.
    b.GetTransform().SetLocalScale({0, 0, 0});
    // A zero scale maps the whole box to one point and has no inverse, so even its very centre has
    // to come out as a miss.
    EXPECT_EQ(ui.Raycast(Px(0, 0)), nullptr);
}

TEST_F(UiFixture, TopmostTargetWinsAndCirclesAreRound) {
    SceneObject& back = Element("Back", {400, 400});
    back.AddComponent<Image>();
    SceneObject& front = Element("Front", {200, 200});
    auto& disc = front.AddComponent<Image>();
    disc.shape = ImageShape::Circle;
    SceneObject& label = Element("Label", {400, 400});
    label.AddComponent<Text>().text = "over everything";  // texts let presses through
    UiSystem& ui = tw.World().Get<UiSystem>();
    EXPECT_EQ(ui.Raycast(Px(0, 0)), &disc);
    // (95, 95) is 134 units from the centre, outside the radius of 100 although within the square,
    // so the press falls through to the image behind.
    EXPECT_EQ(ui.Raycast(Px(95, 95)), back.GetComponent<Image>());  // the disc's corner is empty
    front.SetActive(false);
    EXPECT_EQ(ui.Raycast(Px(0, 0)), back.GetComponent<Image>());
    EXPECT_EQ(ui.Raycast(Px(300, 0)), nullptr);
}

TEST_F(UiFixture, ButtonClickNeedsTheReleaseOnTheButtonAndTintsWhileHeld) {
    SceneObject& b = Element("Button", {200, 100});
    b.AddComponent<Image>();
    auto& button = b.AddComponent<Button>();
    int clicks = 0;
    button.onClick.Subscribe([&] { ++clicks; });
    tw.Script().Press(Px(0, 0));
    tw.Step();
    EXPECT_TRUE(button.IsPressed());
    const auto elements = tw.World().Get<UiSystem>().LayOut();
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0].tint, button.pressedTint);
    // Letting go 300 units up, off the button, ends the press without a click.
    tw.Script().MoveTo(Px(0, 300)).Release();
    tw.Step(2);
    EXPECT_FALSE(button.IsPressed());
    EXPECT_EQ(clicks, 0);
    tw.Drag(Px(-50, 0), Px(50, 20), 3);  // wanders but ends on the button
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiFixture, ButtonClickFromATemplateBinding) {
    const char* json = R"({"name": "Screen", "components": [{"type": "Canvas"}], "children": [
        {"name": "Go", "components": [{"type": "RectTransform", "sizeDelta": [300, 120]}, {"type": "Image"},
            {"type": "Button", "onClick": [{"target": {"ref": "Go/Counter#Slider"}, "method": "Click"}]}],
         "children": [{"name": "Counter", "components": [{"type": "Slider"}]}]}]})";
    // Slider has no "Click": the template must fail with a message naming the method.
    auto bad = tw.World().GetAssets().Parse(json, "screen.json");
    ASSERT_FALSE(bad.Ok());
    EXPECT_NE(bad.Error().find("Click"), std::string::npos) << bad.Error();

    // Other sits 400 units up, clear of the tap at the centre, so its clicks can come only through
    // Go's binding.
    const char* good = R"({"name": "Screen", "components": [{"type": "Canvas"}], "children": [
        {"name": "Go", "components": [{"type": "RectTransform", "sizeDelta": [300, 120]}, {"type": "Image"},
            {"type": "Button", "onClick": [{"target": {"ref": "Other#Button"}, "method": "Click"}]}]},
        {"name": "Other", "components": [{"type": "RectTransform", "anchoredPosition": [0, 400]}, {"type": "Image"},
            {"type": "Button", "interactable": false}]}]})";
    SceneObject* screen = tw.Spawn(good);
    ASSERT_NE(screen, nullptr);
    int otherClicks = 0;
    auto* other = screen->GetTransform().Find("Other")->Object().GetComponent<Button>();
    other->onClick.Subscribe([&] { ++otherClicks; });
    tw.Tap(Px(0, 0));
    EXPECT_EQ(otherClicks, 0);  // bound, but the other button is not interactable
    other->interactable = true;
    tw.Tap(Px(0, 0));
    EXPECT_EQ(otherClicks, 1);
}

TEST_F(UiFixture, SliderClampsItsValueAndStretchesItsFill) {
    SceneObject& bar = Element("Bar", {400, 40});
    auto& slider = bar.AddComponent<Slider>();
    SceneObject& fill = Element("Fill", {0, 0}, &bar.GetTransform());
    auto& fillRt = *fill.GetComponent<RectTransform>();
    fillRt.anchorMin = {0, 0};
    fillRt.anchorMax = {1, 1};
    slider.fillRect = &fillRt;
    slider.minValue = 0;
    slider.maxValue = 10;
    for (const auto& [in, out] : {std::pair{-3.0f, 0.0f}, {2.5f, 2.5f}, {17.0f, 10.0f}}) {
        slider.SetValue(in);
        EXPECT_FLOAT_EQ(slider.GetValue(), out);
        // The fill's width follows the clamped value: 2.5 of 10 is a quarter of the 400 wide bar,
        // 100 units, while 17 is held at 10 and fills it.
        EXPECT_NEAR(fillRt.Size().x, 400 * out / 10, 1e-3f);
    }
    // Display only: dragging over it does nothing until it is made interactive.
    tw.Drag(Px(-200, 0), Px(-100, 0), 2);
    EXPECT_FLOAT_EQ(slider.GetValue(), 10);
    bar.AddComponent<Image>();  // something to press on
    // Now the press has a target, yet the slider is still not interactable, so this drag separates
    // the two conditions.
    tw.Drag(Px(-200, 0), Px(-100, 0), 2);
    EXPECT_FLOAT_EQ(slider.GetValue(), 10);
    slider.interactable = true;
    tw.Drag(Px(-200, 0), Px(-100, 0), 2);
    // The bar spans x from -200 to 200, so ending at -100 is a quarter of the way, 2.5 of 10.
    EXPECT_NEAR(slider.GetValue(), 2.5f, 1e-3f);
}

TEST_F(UiFixture, ColourAndAnchoredPositionTweensReachTheirEndsAndStopWithTheirElement) {
    SceneObject& o = Element("Badge", {100, 100});
    auto& image = o.AddComponent<Image>();
    auto& rt = *o.GetComponent<RectTransform>();
    TweenColor(image, {0, 0, 1, 0.5f}, 0.5f);
    Tween move = TweenAnchorPos(rt, {101, -33}, 0.5f, true).SetEase(Ease::Linear);
    tw.StepSeconds(0.25);
    // Half way is about (50.5, -16.5), so without the snapping the position would not equal its
    // own rounding.
    EXPECT_EQ(rt.anchoredPosition, glm::round(rt.anchoredPosition));  // snapped to whole units
    EXPECT_GT(rt.anchoredPosition.x, 30);
    tw.StepSeconds(0.3);
    EXPECT_EQ(image.color, Color(0, 0, 1, 0.5f));
    EXPECT_EQ(rt.anchoredPosition, Vector2(101, -33));

    TweenFade(image, 1, 1);
    Tween y = TweenAnchorPosY(rt, 500, 1);
    tw.Step();
    tw.World().Destroy(&o);
    tw.Step(3);
    EXPECT_FALSE(y.IsPlaying());
}

TEST(RenderTweens, OneColourTweenFadesAWholeSkinHeadless) {
    TestWorld tw;
    SceneObject* figure = tw.Spawn(R"({"name": "Figure", "components": [{"type": "SkinnedMeshRenderer", "color": [0.2, 0.4, 0.9, 1]}],
        "children": [{"name": "A", "components": [{"type": "MeshRenderer"}]}, {"name": "B", "components": [{"type": "MeshRenderer"}]}]})");
    ASSERT_NE(figure, nullptr);
    // Only the renderer on the root is tweened. The parts A and B are read back afterwards, which
    // shows that its colour is passed on to them.
    TweenColor(*figure->GetComponent<SkinnedMeshRenderer>(), {1, 1, 1, 1}, 0.5f);
    tw.StepSeconds(0.6);
    for (const char* part : {"A", "B"}) {
        EXPECT_EQ(figure->GetTransform().Find(part)->Object().GetComponent<MeshRenderer>()->GetColor(), Color(1, 1, 1, 1));
    }
}

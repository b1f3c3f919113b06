// Fingers, the primary pointer, keys and who owns a press.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "test_world.h"

using namespace engine;

namespace {

// Records the finger events the game sees, one line per event.
struct FingerLog {
    // The handlers capture this, so a log must stay at one address while it is subscribed. The
    // Input has to outlive it, because the destructor unsubscribes through the stored reference;
    // the tests get that order by declaring the log after the TestWorld, which destroys it first.
    explicit FingerLog(Input& in) : input(in) {
        tokens[0] = in.onFingerDown.Subscribe([this](const Finger& f) { Add("down", f); });
        tokens[1] = in.onFingerUpdate.Subscribe([this](const Finger& f) { Add("update", f); });
        tokens[2] = in.onFingerUp.Subscribe([this](const Finger& f) { Add("up", f); });
    }
    ~FingerLog() {
        input.onFingerDown.Unsubscribe(tokens[0]);
        input.onFingerUpdate.Unsubscribe(tokens[1]);
        input.onFingerUp.Unsubscribe(tokens[2]);
    }
    // Formats one event as "kind x,y dX,Y". Coordinates are cut to whole pixels, so a move of 20
    // by 40 ending at (120, 140) reads "update 120,140 d20,40" and can be compared as text.
    void Add(const char* what, const Finger& f) {
        const Vector2 d = f.ScreenDelta();
        lines.push_back(std::string(what) + " " + std::to_string(int(f.screenPosition.x)) + "," +
                        std::to_string(int(f.screenPosition.y)) + " d" + std::to_string(int(d.x)) + "," +
                        std::to_string(int(d.y)));
    }
    Input& input;
    // Indexed in the order down, update, up; the destructor hands each token back to the event
    // that issued it.
    Event<const Finger&>::Token tokens[3];
    std::vector<std::string> lines;
};

}  // namespace

TEST(Input, DragOutsideUiGivesDownThenUpdatesWithTheMovementThenUp) {
    TestWorld tw;
    FingerLog log(tw.Input());
    // The distance (60, 120) is split into 3 moves of (20, 40). The script takes five frames:
    // press, three moves, release.
    tw.Script().Drag({100, 100}, {160, 220}, 3);

    tw.Step();
    EXPECT_TRUE(tw.Input().PointerPressed());
    EXPECT_TRUE(tw.Input().PointerHeld());
    // Runs all three moves. The delta checked next is that of the last frame alone, (20, 40), not
    // the total of (60, 120).
    tw.Step(3);
    EXPECT_EQ(tw.Input().GetScreenDelta(tw.Input().GetFingers()), Vector2(20, 40));
    EXPECT_FALSE(tw.Input().PointerPressed());
    tw.Step();
    EXPECT_TRUE(tw.Input().PointerReleased());
    EXPECT_FALSE(tw.Input().PointerHeld());
    EXPECT_EQ(tw.Input().PointerPosition(), Vector2(160, 220));
    // On the release frame the finger is still reported, and one frame later it is gone from
    // AllFingers and PointerReleased has dropped back to false.
    tw.Step();
    EXPECT_TRUE(tw.Input().AllFingers().empty());
    EXPECT_FALSE(tw.Input().PointerReleased());

    // Seven lines from five frames: the press frame gives a down and an update, and the release
    // frame gives an update with no movement before the up. A handler that acts on updates
    // therefore runs on the first and last frames too.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"down 100,100 d0,0", "update 100,100 d0,0", "update 120,140 d20,40",
                                                   "update 140,180 d20,40", "update 160,220 d20,40",
                                                   "update 160,220 d0,0", "up 160,220 d0,0"}));
}

TEST(Input, AverageMovementOfSeveralFingers) {
    TestWorld tw;
    tw.Script().Press({0, 0}, 1).Press({500, 500}, 2);
    // One frame for each scripted press, since scripted actions follow one another.
    tw.Step(2);
    // Both move in the same frame: one by (10, 0), the other by (0, 30).
    tw.Input().Push({InputEvent::Type::PointerMove, 1, {10, 0}, Key::None});
    // Pushed straight into the input rather than scripted, so both moves are handled by the same
    // Step.
    tw.Input().Push({InputEvent::Type::PointerMove, 2, {500, 530}, Key::None});
    tw.Step();
    const auto fingers = tw.Input().GetFingers();
    ASSERT_EQ(fingers.size(), 2u);
    // The mean for each axis: (10 + 0) / 2 = 5 and (0 + 30) / 2 = 15. With no fingers the result
    // is zero instead of a division by zero.
    EXPECT_EQ(Input::GetScreenDelta(fingers), Vector2(5, 15));
    EXPECT_EQ(Input::GetScreenDelta({}), Vector2(0, 0));
}

TEST(Input, KeyIsReleasedOnExactlyOneFrame) {
    TestWorld tw;
    // KeyPress covers two frames: the key goes down on the first and up on the second. GetKey is
    // already false on the frame where GetKeyUp is true.
    tw.Script().KeyPress(Key::A);
    tw.Step();
    EXPECT_TRUE(tw.Input().GetKeyDown(Key::A));
    EXPECT_TRUE(tw.Input().GetKey(Key::A));
    EXPECT_FALSE(tw.Input().GetKeyUp(Key::A));
    tw.Step();
    EXPECT_TRUE(tw.Input().GetKeyUp(Key::A));
    EXPECT_FALSE(tw.Input().GetKey(Key::A));
    tw.Step();
    EXPECT_FALSE(tw.Input().GetKeyUp(Key::A));
    EXPECT_EQ(KeyFromName("Escape"), Key::Escape);
    // An unknown name gives Key::None, not an error.
    EXPECT_EQ(KeyFromName("nope"), Key::None);
}

TEST(Input, TheFocusGoesAndComesBackAsTheScriptSaysAndItsLossShowsForOneFrame) {
    TestWorld tw;
    EXPECT_TRUE(tw.Input().Focused());
    // The loss comes on the first frame, and after the wait the focus is back by the end of the
    // fourth.
    tw.Script().LoseFocus().Wait(2).GainFocus();
    tw.Step();
    EXPECT_FALSE(tw.Input().Focused());
    EXPECT_TRUE(tw.Input().FocusLost());
    tw.Step();
    EXPECT_FALSE(tw.Input().Focused());
    EXPECT_FALSE(tw.Input().FocusLost());
    tw.Step(2);
    EXPECT_TRUE(tw.Input().Focused());
    // Lost and back within one frame's events: the loss still shows.
    tw.Input().Push({engine::InputEvent::Type::FocusLost, 0, {0, 0}, Key::None});
    tw.Input().Push({engine::InputEvent::Type::FocusGained, 0, {0, 0}, Key::None});
    // Focused tells the state after all events of the frame, while FocusLost remembers that a loss
    // happened in it. Code that must react to a loss has to check FocusLost, since Focused alone
    // would miss this one.
    tw.Step();
    EXPECT_TRUE(tw.Input().FocusLost());
    EXPECT_TRUE(tw.Input().Focused());
    EXPECT_EQ(KeyFromName("Back"), Key::Back);
}

TEST(Input, ScreenSizeStartsAtTheWindowSize) {
    WorldOptions o;
    o.windowWidth = 720;
    o.windowHeight = 1560;
    TestWorld tw(o);
    EXPECT_EQ(tw.Input().ScreenWidth(), 720);
    EXPECT_EQ(tw.Input().ScreenHeight(), 1560);
    // A Resize event carries the new width and height in the field that holds the position for
    // pointer events.
    tw.Input().Push({InputEvent::Type::Resize, 0, {1080, 1920}, Key::None});
    tw.Step();
    EXPECT_EQ(tw.Input().ScreenSize(), Vector2(1080, 1920));
}

// A world with one 200 by 100 button in the middle of the screen, centred on (360, 640). The tests
// press on it or beside it and compare what the UI and the finger events receive.
class InputOverUi : public ::testing::Test {
protected:
    void SetUp() override {
        tw.SetScreen(720, 1280);  // canvas scale 1: canvas units are pixels
        SceneObject& canvas = tw.Create("Canvas");
        canvas.AddComponent<Canvas>();
        SceneObject& b = tw.Create("Button", &canvas.GetTransform());
        auto& rt = b.AddComponent<RectTransform>();
        rt.sizeDelta = {200, 100};  // centred: x 260..460, y 590..690
        b.AddComponent<Image>();
        button = &b.AddComponent<Button>();
        button->onClick.Subscribe([this] { ++clicks; });
    }
    TestWorld tw;
    // Points at the component held by the scene in tw, so it is good only while that object lives.
    Button* button = nullptr;
    int clicks = 0;
};

TEST_F(InputOverUi, PressOnAButtonClicksItAndNeverReachesTheFingerHandlers) {
    FingerLog log(tw.Input());
    tw.Tap({360, 640});
    EXPECT_EQ(clicks, 1);
    // A drag that starts on the button stays the UI's, even once it leaves the button; released
    // elsewhere it is no click.
    tw.Drag({360, 640}, {100, 100}, 4);
    EXPECT_EQ(clicks, 1);
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    // The raw pointer still reports what the hand does.
    tw.Script().Press({360, 640});
    tw.Step();
    EXPECT_TRUE(tw.Input().PointerPressed());
    EXPECT_TRUE(button->IsPressed());
    // By default GetFingers leaves out fingers whose press the UI owns; passing false includes
    // them.
    EXPECT_TRUE(tw.Input().GetFingers().empty());
    EXPECT_EQ(tw.Input().GetFingers(false).size(), 1u);
}

TEST_F(InputOverUi, PressBesideTheButtonGoesToTheGame) {
    FingerLog log(tw.Input());
    // 60 pixels left of the button's edge at x 260, at the height of its centre.
    tw.Tap({200, 640});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(log.lines.size(), 4u);  // down, update, update, up
}

TEST_F(InputOverUi, ButtonThatIsNotInteractableStillOwnsThePressButDoesNotClick) {
    FingerLog log(tw.Input());
    // Ownership of the press is decided by the button being hit, not by whether it can click, so a
    // disabled button does not let taps through to the game behind it.
    button->interactable = false;
    tw.Tap({360, 640});
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(log.lines.empty());
}

TEST(Input, ScriptedPathAndFingerFilter) {
    TestWorld tw;
    // Three moves for each of the two segments: steps of 10 along x, then steps of 20 along y. The
    // corner (30, 0) appears once.
    tw.Script().DragPath({{0, 0}, {30, 0}, {30, 60}}, 3);
    tw.Script().Press({500, 500}, 2);  // after the path's release: a second finger alone
    std::vector<Vector2> seen;
    const FingerFilter any;
    FingerFilter pair;
    pair.requiredFingerCount = 2;
    for (int i = 0; i < 9; ++i) {  // press, six moves, release (no finger held), finger 2
        tw.Step();
        const auto fingers = any.GetFingers(tw.Input());
        if (!fingers.empty()) seen.push_back(fingers[0]->screenPosition);
        EXPECT_TRUE(pair.GetFingers(tw.Input()).empty());
    }
    // Eight positions from nine frames, because the release frame adds none.
    EXPECT_EQ(seen, (std::vector<Vector2>{{0, 0}, {10, 0}, {20, 0}, {30, 0}, {30, 20}, {30, 40}, {30, 60}, {500, 500}}));
    // Finger 2 was never released, so this press makes two held fingers and satisfies the pair
    // filter.
    tw.Script().Press({100, 100}, 3);
    tw.Step();
    EXPECT_EQ(pair.GetFingers(tw.Input()).size(), 2u);
}

#pragma once
// Pointer, fingers, keyboard and screen size of one world.
//
// Raw events (from the window or from a script) are queued and applied at the start of the next
// frame; the frame's finger events are raised then. Screen positions are in pixels with the origin
// at the bottom-left corner.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/scene/world.h"

namespace engine {

enum class Key : uint8_t {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    Escape, Space, Return, Backspace, Tab, Left, Right, Up, Down,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Back,  // a phone's Back button
    Count
};

/// Key by its name ("A", "Escape", "F3"); Key::None when unknown.
Key KeyFromName(std::string_view name);
const char* KeyName(Key key);

/// One touch, or the mouse while its button is held, from press to release.
struct Finger {
    int index = 0;                   // 0 for the mouse; touches count up from 1
    Vector2 screenPosition{0, 0};    // pixels, origin bottom-left
    Vector2 lastScreenPosition{0, 0};  // at the previous frame (at the press on its first frame)
    Vector2 startScreenPosition{0, 0};
    float age = 0;                   // unscaled seconds since the press
    bool down = false;               // pressed this frame
    bool up = false;                 // released this frame (the finger goes away next frame)
    bool startedOverGui = false;     // the press began over a UI raycast target: it belongs to the UI

    /// Movement since the previous frame, in pixels.
    Vector2 ScreenDelta() const { return screenPosition - lastScreenPosition; }
};

class Input;
template <class T> class TypeInfo;

/// Which fingers a drag component listens to.
struct FingerFilter {
    bool ignoreStartedOverGui = true;  // leave presses that belong to the UI alone
    int requiredFingerCount = 0;       // 0: any number; otherwise exactly this many, or none at all

    static void Describe(TypeInfo<FingerFilter>& t);
    /// The fingers held this frame that pass the filter, oldest first.
    std::vector<const Finger*> GetFingers(const Input& input) const;
    /// The same into `out` (at most its size), allocating nothing; returns how many it wrote.
    int GetFingers(const Input& input, std::span<const Finger*> out) const;
};

/// Room for every finger a frame can hold, for the allocation-free finger queries.
constexpr int kMaxFingers = 16;
using FingerBuffer = std::array<const Finger*, kMaxFingers>;

/// What a window or a script feeds into the input system.
struct InputEvent {
    enum class Type : uint8_t { PointerDown, PointerMove, PointerUp, Hover, KeyDown, KeyUp, Resize, FocusLost, FocusGained };
    Type type = Type::Hover;
    int finger = 0;              // pointer events: 0 for the mouse, touches from 1
    Vector2 position{0, 0};      // pointer events: pixels, bottom-left; Resize: width, height
    Key key = Key::None;
};

/// Drives a world's input the way a person would: presses, drags along a path over frames,
/// releases and key presses. Every call schedules events relative to the next frame; calls made
/// in the same frame line up one after the other (a `Drag` after a `Tap` starts when the tap ends).
class ScriptedInput {
public:
    explicit ScriptedInput(Input& input) : input_(input) {}

    /// Puts a finger down at `position` (pixels) on the next free frame.
    ScriptedInput& Press(Vector2 position, int finger = 0);
    /// Moves the finger to `position` over `frames` frames, in equal steps (at least one frame).
    ScriptedInput& MoveTo(Vector2 position, int frames = 1, int finger = 0);
    /// Lifts the finger where it is.
    ScriptedInput& Release(int finger = 0);
    /// Press at `from`, move to `to` over `frames` frames, release.
    ScriptedInput& Drag(Vector2 from, Vector2 to, int frames, int finger = 0);
    /// Press at the first point, move through the others (`framesPerLeg` frames from one to the
    /// next), release at the last. Nothing happens for an empty path.
    ScriptedInput& DragPath(const std::vector<Vector2>& points, int framesPerLeg, int finger = 0);
    /// Press and release on consecutive frames.
    ScriptedInput& Tap(Vector2 position, int finger = 0);
    /// Key down on one frame, up on the next.
    ScriptedInput& KeyPress(Key key);
    /// The window loses the focus on the next free frame (another window came in front, a phone
    /// went to its home screen).
    ScriptedInput& LoseFocus();
    /// The window has the focus again on the next free frame.
    ScriptedInput& GainFocus();
    /// Lets `frames` frames pass with nothing new.
    ScriptedInput& Wait(int frames);
    /// Frame offset (from the next frame) where the next scripted action goes.
    int Cursor() const { return cursor_; }

private:
    void At(int frame, InputEvent e);
    Input& input_;
    int cursor_ = 0;       // relative to the frame count at `base_`
    int64_t base_ = -1;    // frame count when the cursor was last anchored
    Vector2 last_[16] = {};
};

class Input : public System {
public:
    /// The screen starts at the world's window size.
    explicit Input(World& world);

    int Order() const override { return -1000; }
    void OnFrameBegin(float dt) override;

    // ---- The primary pointer: the mouse, or the oldest touch ----
    /// Pixels, origin bottom-left. Keeps the last known position while nothing is pressed.
    Vector2 PointerPosition() const { return pointerPosition_; }
    /// Held down this frame.
    bool PointerHeld() const { return pointerHeld_; }
    /// Went down this frame.
    bool PointerPressed() const { return pointerPressed_; }
    /// Went up this frame.
    bool PointerReleased() const { return pointerReleased_; }
    /// The primary pointer's press began over a UI raycast target: it belongs to the UI, and
    /// game code that reads the raw pointer leaves it alone.
    bool PointerOverGui() const { return pointerOverGui_; }

    // ---- Keyboard ----
    bool GetKey(Key key) const { return keyHeld_[size_t(key)]; }
    /// Pressed this frame.
    bool GetKeyDown(Key key) const { return keyDown_[size_t(key)]; }
    /// Released this frame.
    bool GetKeyUp(Key key) const { return keyUp_[size_t(key)]; }

    // ---- Focus ----
    /// False while the window has lost the focus (always true headless unless a script says so).
    bool Focused() const { return focused_; }
    /// The focus went away during the events of this frame (even if it came back in them).
    bool FocusLost() const { return focusLost_; }

    // ---- Screen ----
    int ScreenWidth() const { return screenWidth_; }
    int ScreenHeight() const { return screenHeight_; }
    Vector2 ScreenSize() const { return {float(screenWidth_), float(screenHeight_)}; }
    /// Sets the screen size at once (the window on resize, tests). Sizes below 1 become 1.
    void SetScreenSize(int width, int height);

    // ---- Fingers ----
    /// Every finger of this frame, oldest first, including those owned by the UI and those
    /// released this frame. Valid until the next frame begins.
    const std::vector<Finger>& AllFingers() const { return fingers_; }
    /// The fingers the game sees: by default those not owned by the UI; `includeUp` keeps those
    /// released this frame.
    std::vector<const Finger*> GetFingers(bool ignoreStartedOverGui = true, bool includeUp = false) const;
    /// The same into `out` (at most its size), allocating nothing; returns how many it wrote.
    int GetFingers(std::span<const Finger*> out, bool ignoreStartedOverGui = true, bool includeUp = false) const;
    /// Average movement (pixels) of `fingers` since the previous frame; zero for none.
    static Vector2 GetScreenDelta(std::span<const Finger* const> fingers);

    /// Raised in the input phase for fingers the game sees (never for presses owned by the UI):
    /// each frame, downs first, then one update for every finger held (also on the frames it
    /// went down or up), then ups.
    Event<const Finger&> onFingerDown;
    Event<const Finger&> onFingerUpdate;
    Event<const Finger&> onFingerUp;

    // ---- Feeding ----
    /// Queues an event for the next frame.
    void Push(const InputEvent& event);
    /// Queues an event for the frame `framesFromNow` frames after the next one (0: the next frame).
    void Schedule(int framesFromNow, const InputEvent& event);
    /// True when no scheduled event waits.
    bool ScriptIdle() const;
    /// The world's scripted driver (tests, the automatic player).
    ScriptedInput& Script() { return script_; }
    /// Drops every queued event, scripted or from the window (a replay feeds its own instead).
    void ClearScheduled();
    /// Called with every event as the frame's input phase applies it, in order, before the
    /// frame's finger events are raised: what a recording of the run keeps. Empty: none.
    void SetEventObserver(std::function<void(const InputEvent&)> observer) { observer_ = std::move(observer); }
    /// Decides whether a press at a screen point starts over a UI raycast target; set by the UI.
    void SetGuiHitTest(std::function<bool(Vector2)> hitTest) { guiHitTest_ = std::move(hitTest); }
    /// Escape and Back belong to the game (it pauses or quits on them itself); without this the
    /// window quits on them.
    void ClaimBackKeys(bool claimed) { backKeysClaimed_ = claimed; }
    bool BackKeysClaimed() const { return backKeysClaimed_; }

private:
    void Apply(const InputEvent& e);
    Finger* FindFinger(int index);

    std::vector<Finger> fingers_;
    // A ring of frames' events: scheduled_[next_] is the next frame's, the one after it the
    // frame after, and so on; the lists keep their storage from lap to lap.
    std::vector<std::vector<InputEvent>> scheduled_;
    size_t next_ = 0;
    std::vector<InputEvent> applying_;  // this frame's events while they are applied
    std::function<bool(Vector2)> guiHitTest_;
    std::function<void(const InputEvent&)> observer_;
    Vector2 pointerPosition_{0, 0};
    bool pointerHeld_ = false, pointerPressed_ = false, pointerReleased_ = false, pointerOverGui_ = false;
    bool focused_ = true, focusLost_ = false;
    bool backKeysClaimed_ = false;
    bool keyHeld_[size_t(Key::Count)] = {};
    bool keyDown_[size_t(Key::Count)] = {};
    bool keyUp_[size_t(Key::Count)] = {};
    int screenWidth_ = 1, screenHeight_ = 1;
    ScriptedInput script_{*this};
};

}  // namespace engine

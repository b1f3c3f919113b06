/*
 * Queues raw pointer, key, resize and focus events in a ring of per-frame lists and turns them
 * into state once a frame. Push and Schedule only store; OnFrameBegin clears the one-frame flags,
 * takes the next list, runs Apply on its events, derives the primary pointer and then raises the
 * finger events. ScriptedInput feeds the same ring through Schedule, keeping a cursor to the next
 * free frame. Finger pointers handed out by the queries point into fingers_, so they must not be
 * kept past the frame.
 */
#include "engine/input/input.h"

#include <algorithm>

#include "engine/scene/type_registry.h"

namespace engine {

namespace {

// Indexed by the value of Key, so the order must match the enum. The assertion below checks the
// number of names, not their order.
constexpr const char* kKeyNames[] = {
    "None", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
    "T", "U", "V", "W", "X", "Y", "Z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "Escape", "Space",
    "Return", "Backspace", "Tab", "Left", "Right", "Up", "Down", "F1", "F2", "F3", "F4", "F5", "F6", "F7",
    "F8", "F9", "F10", "F11", "F12", "Back",
};
static_assert(std::size(kKeyNames) == size_t(Key::Count));

constexpr int kMaxScriptedFingers = 16;

}  // namespace

Key KeyFromName(std::string_view name) {
    for (size_t i = 1; i < std::size(kKeyNames); ++i) {
        if (name == kKeyNames[i]) return Key(i);
    }
    return Key::None;
}

// A value outside the table, such as Key::Count, reads as "None".
const char* KeyName(Key key) { return size_t(key) < std::size(kKeyNames) ? kKeyNames[size_t(key)] : "None"; }

Input::Input(World& world) : System(world) {
    // Must come first: the pointer's starting point, the middle of the screen, is computed from
    // this size.
    SetScreenSize(world.Options().windowWidth, world.Options().windowHeight);
    pointerPosition_ = ScreenSize() * 0.5f;
    fingers_.reserve(16);
}

void Input::SetScreenSize(int width, int height) {
    screenWidth_ = std::max(1, width);
    screenHeight_ = std::max(1, height);
}

void Input::Push(const InputEvent& event) { Schedule(0, event); }

void Input::Schedule(int framesFromNow, const InputEvent& event) {
    const size_t slot = size_t(std::max(0, framesFromNow));
    // The new size is the largest of the slot's need, double the old size and 8: an empty ring
    // becomes 8, and slot 20 in a ring of 8 makes it 21.
    if (slot >= scheduled_.size()) {
        // Grow the ring, keeping the frames in order from the next one.
        std::vector<std::vector<InputEvent>> grown(std::max({slot + 1, 2 * scheduled_.size(), size_t(8)}));
        // Unrolls the ring so that the next frame lands at index 0, which is why next_ is reset
        // below. With 8 lists and next_ = 6, the old lists 6, 7, 0 become 0, 1, 2.
        for (size_t i = 0; i < scheduled_.size(); ++i) grown[i] = std::move(scheduled_[(next_ + i) % scheduled_.size()]);
        scheduled_ = std::move(grown);
        next_ = 0;
    }
    scheduled_[(next_ + slot) % scheduled_.size()].push_back(event);
}

void Input::ClearScheduled() {
    // Empties the lists but keeps the ring and next_. Events already swapped into applying_ are
    // not touched, so a call during the input phase leaves the current frame's events running.
    for (auto& frame : scheduled_) frame.clear();
}

bool Input::ScriptIdle() const {
    return std::all_of(scheduled_.begin(), scheduled_.end(), [](const auto& v) { return v.empty(); });
}

Finger* Input::FindFinger(int index) {
    for (Finger& f : fingers_) {
        // A finger released this frame no longer matches, so a new press with the same index in
        // that frame adds a second Finger and the release is still reported.
        if (f.index == index && !f.up) return &f;
    }
    return nullptr;
}

void Input::Apply(const InputEvent& e) {
    using T = InputEvent::Type;
    switch (e.type) {
        case T::PointerDown: {
            if (Finger* f = FindFinger(e.finger)) {
                // A press for a finger we think is still down: its release was lost; treat as a move.
                f->screenPosition = e.position;
                break;
            }
            Finger f;
            f.index = e.finger;
            // All three start equal, so the press itself gives no ScreenDelta; a move later in the
            // same frame does.
            f.screenPosition = f.lastScreenPosition = f.startScreenPosition = e.position;
            f.down = true;
            // Decided once, at the press: a finger that later slides on or off the UI keeps its
            // owner. Without a hit test no press belongs to the UI.
            f.startedOverGui = guiHitTest_ && guiHitTest_(e.position);
            fingers_.push_back(f);
            break;
        }
        case T::PointerMove:
            if (Finger* f = FindFinger(e.finger)) f->screenPosition = e.position;
            if (e.finger == 0) pointerPosition_ = e.position;
            break;
        case T::PointerUp:
            if (Finger* f = FindFinger(e.finger)) {
                f->screenPosition = e.position;
                // Only marked here; the entry stays in fingers_ until the next OnFrameBegin so
                // that its last update and its up event can be raised.
                f->up = true;
            }
            break;
        case T::Hover:
            // While finger 0 is held its own moves set the position, so hovering is ignored.
            if (!FindFinger(0)) pointerPosition_ = e.position;
            break;
        case T::KeyDown:
            // A repeated KeyDown for a held key is dropped, so keyDown_ is set once per press.
            // Down and up within one frame leave both keyDown_ and keyUp_ set while keyHeld_ is
            // false.
            if (e.key != Key::None && !keyHeld_[size_t(e.key)]) {
                keyHeld_[size_t(e.key)] = true;
                keyDown_[size_t(e.key)] = true;
            }
            break;
        case T::KeyUp:
            if (e.key != Key::None && keyHeld_[size_t(e.key)]) {
                keyHeld_[size_t(e.key)] = false;
                keyUp_[size_t(e.key)] = true;
            }
            break;
        case T::Resize:
            SetScreenSize(int(e.position.x), int(e.position.y));
            break;
        case T::FocusLost:
            focused_ = false;
            focusLost_ = true;
            break;
        case T::FocusGained:
            focused_ = true;
            break;
    }
}

void Input::OnFrameBegin(float dt) {
    // Last frame's releases are gone; the others start the frame where they ended the last one.
    std::erase_if(fingers_, [](const Finger& f) { return f.up; });
    for (Finger& f : fingers_) {
        f.lastScreenPosition = f.screenPosition;
        f.down = false;
        f.age += dt;
    }
    // Cleared before the events are applied, so that these flags last exactly one frame.
    std::fill(std::begin(keyDown_), std::end(keyDown_), false);
    std::fill(std::begin(keyUp_), std::end(keyUp_), false);
    focusLost_ = false;

    if (!scheduled_.empty()) {
        // The next frame's events change places with last frame's emptied list, so that the
        // lists keep their storage and a steady frame allocates nothing.
        applying_.clear();
        std::swap(applying_, scheduled_[next_]);
        // Advanced before the events run, so anything the observer or the hit test pushes goes to
        // the following frame and not into the list being walked.
        next_ = (next_ + 1) % scheduled_.size();
        for (const InputEvent& e : applying_) {
            if (observer_) observer_(e);
            Apply(e);
        }
    }

    // Fingers are appended as they go down, so the front one is the oldest. When it lifts it stays
    // primary for that frame; a finger already held takes over on the next one without
    // pointerPressed_, as its own down flag is cleared by then.
    const Finger* primary = fingers_.empty() ? nullptr : &fingers_.front();
    pointerPressed_ = primary && primary->down;
    pointerReleased_ = primary && primary->up;
    pointerHeld_ = primary && !primary->up;
    pointerOverGui_ = primary && primary->startedOverGui;
    if (primary) pointerPosition_ = primary->screenPosition;

    // Handlers may subscribe, unsubscribe or push events: index loops over a list that does not
    // change until the next frame.
    for (size_t i = 0; i < fingers_.size(); ++i) {
        if (fingers_[i].down && !fingers_[i].startedOverGui) onFingerDown.Invoke(fingers_[i]);
    }
    for (size_t i = 0; i < fingers_.size(); ++i) {
        if (!fingers_[i].startedOverGui) onFingerUpdate.Invoke(fingers_[i]);
    }
    for (size_t i = 0; i < fingers_.size(); ++i) {
        if (fingers_[i].up && !fingers_[i].startedOverGui) onFingerUp.Invoke(fingers_[i]);
    }
}

std::vector<const Finger*> Input::GetFingers(bool ignoreStartedOverGui, bool includeUp) const {
    std::vector<const Finger*> out;
    for (const Finger& f : fingers_) {
        if (ignoreStartedOverGui && f.startedOverGui) continue;
        if (!includeUp && f.up) continue;
        out.push_back(&f);
    }
    return out;
}

int Input::GetFingers(std::span<const Finger*> out, bool ignoreStartedOverGui, bool includeUp) const {
    int n = 0;
    for (const Finger& f : fingers_) {
        if (size_t(n) == out.size()) break;
        if (ignoreStartedOverGui && f.startedOverGui) continue;
        if (!includeUp && f.up) continue;
        out[size_t(n++)] = &f;
    }
    return n;
}

Vector2 Input::GetScreenDelta(std::span<const Finger* const> fingers) {
    if (fingers.empty()) return {0, 0};
    Vector2 sum{0, 0};
    for (const Finger* f : fingers) sum += f->ScreenDelta();
    // Moves of (10, 0) and (0, 4) give (5, 2).
    return sum / float(fingers.size());
}

// ---- FingerFilter ----

void FingerFilter::Describe(TypeInfo<FingerFilter>& t) {
    t.Field("ignoreStartedOverGui", &FingerFilter::ignoreStartedOverGui);
    t.Field("requiredFingerCount", &FingerFilter::requiredFingerCount);
}
ENGINE_REGISTER_STRUCT(FingerFilter)

std::vector<const Finger*> FingerFilter::GetFingers(const Input& input) const {
    std::vector<const Finger*> fingers = input.GetFingers(ignoreStartedOverGui);
    // An exact match: with 2 required and three fingers held, the result is empty.
    if (requiredFingerCount > 0 && int(fingers.size()) != requiredFingerCount) fingers.clear();
    return fingers;
}

int FingerFilter::GetFingers(const Input& input, std::span<const Finger*> out) const {
    const int n = input.GetFingers(out, ignoreStartedOverGui);
    // The count is capped at the size of `out`, so `out` needs room for more than
    // requiredFingerCount to tell an exact match from a surplus. On a mismatch the entries are
    // already written, and only the returned 0 says to ignore them.
    return requiredFingerCount > 0 && n != requiredFingerCount ? 0 : n;
}

// ---- ScriptedInput ----

void ScriptedInput::At(int frame, InputEvent e) {
    input_.Schedule(frame, e);
}

namespace {
// Keeps the index inside ScriptedInput::last_, whose length must equal kMaxScriptedFingers. Finger
// numbers from 15 up share the last slot.
int Slot(int finger) { return std::clamp(finger, 0, kMaxScriptedFingers - 1); }
}  // namespace

ScriptedInput& ScriptedInput::Wait(int frames) {
    // Re-anchor the cursor to the frames that have run since the last call.
    const int64_t now = input_.GetWorld().GetTime().frameCount;
    // A cursor of 5 set at frame 100 becomes 2 at frame 103, and 0 once its frames have all
    // passed. On the first call base_ is -1 and there is nothing to subtract.
    if (base_ >= 0) cursor_ = int(std::max<int64_t>(0, cursor_ - (now - base_)));
    base_ = now;
    cursor_ += std::max(0, frames);
    return *this;
}

ScriptedInput& ScriptedInput::Press(Vector2 position, int finger) {
    Wait(0);
    At(cursor_, {InputEvent::Type::PointerDown, finger, position, Key::None});
    // Where the finger will be once the queue has run, not where it is now; MoveTo and Release
    // start from it because the live Finger lags behind.
    last_[Slot(finger)] = position;
    cursor_ += 1;
    return *this;
}

ScriptedInput& ScriptedInput::MoveTo(Vector2 position, int frames, int finger) {
    Wait(0);
    frames = std::max(1, frames);
    const Vector2 from = last_[Slot(finger)];
    for (int i = 1; i <= frames; ++i) {
        const Vector2 p = from + (position - from) * (float(i) / float(frames));
        // The first step uses the cursor's own frame, as the press before it has already moved the
        // cursor on. Going from x = 0 to 100 in 4 frames gives 25, 50, 75, 100.
        At(cursor_ + i - 1, {InputEvent::Type::PointerMove, finger, p, Key::None});
    }
    last_[Slot(finger)] = position;
    cursor_ += frames;
    return *this;
}

ScriptedInput& ScriptedInput::Release(int finger) {
    Wait(0);
    At(cursor_, {InputEvent::Type::PointerUp, finger, last_[Slot(finger)], Key::None});
    cursor_ += 1;
    return *this;
}

ScriptedInput& ScriptedInput::Drag(Vector2 from, Vector2 to, int frames, int finger) {
    // Takes the move's frames plus two: 10 frames of movement use 12.
    return Press(from, finger).MoveTo(to, frames, finger).Release(finger);
}

ScriptedInput& ScriptedInput::DragPath(const std::vector<Vector2>& points, int framesPerLeg, int finger) {
    if (points.empty()) return *this;
    Press(points.front(), finger);
    // A single point skips this loop and becomes a tap. Three points at 5 frames per leg take 1 +
    // 10 + 1 = 12 frames.
    for (size_t i = 1; i < points.size(); ++i) MoveTo(points[i], framesPerLeg, finger);
    return Release(finger);
}

ScriptedInput& ScriptedInput::Tap(Vector2 position, int finger) { return Press(position, finger).Release(finger); }

ScriptedInput& ScriptedInput::KeyPress(Key key) {
    Wait(0);
    At(cursor_, {InputEvent::Type::KeyDown, 0, {0, 0}, key});
    // On a later frame than the press, since GetKey would never read true if both were applied
    // together.
    At(cursor_ + 1, {InputEvent::Type::KeyUp, 0, {0, 0}, key});
    cursor_ += 2;
    return *this;
}

ScriptedInput& ScriptedInput::LoseFocus() {
    Wait(0);
    At(cursor_++, {InputEvent::Type::FocusLost, 0, {0, 0}, Key::None});
    return *this;
}

ScriptedInput& ScriptedInput::GainFocus() {
    Wait(0);
    At(cursor_++, {InputEvent::Type::FocusGained, 0, {0, 0}, Key::None});
    return *this;
}

}  // namespace engine

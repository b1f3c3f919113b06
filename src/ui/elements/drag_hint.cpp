#include "ui/elements/drag_hint.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/type_registry.h"
#include "engine/input/input.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace UI::Elements {

void DragHint::Describe(engine::TypeInfo<DragHint>& t) {
    t.Field("hand", &DragHint::hand);
    t.Field("touch", &DragHint::touch);
    t.Field("showOnLevel", &DragHint::showOnLevel);
    t.Field("rise", &DragHint::rise);
    t.Field("swipe", &DragHint::swipe);
    t.Field("cyclesPerSecond", &DragHint::cyclesPerSecond);
    t.Field("dragPixels", &DragHint::dragPixels);
}
ENGINE_REGISTER_COMPONENT(DragHint)

void DragHint::Awake() {
    if (hand) {
        startX = hand->anchoredPosition.x;
        startY = hand->anchoredPosition.y;
    }
}

void DragHint::ShowFor(int level) {
    phase = 0;
    Object().SetActive(level == showOnLevel && !dragged);
}

void DragHint::OnEnable() {
    // Presses that begin over the screens' buttons are not drags: the input leaves them out.
    Listen(GetWorld().Get<engine::Input>().onFingerUpdate, [this](const engine::Finger& f) { OnFinger(f); });
}

void DragHint::OnFinger(const engine::Finger& finger) {
    // Measured from where the press began, not per frame: at 24 pixels, a move of (20, 15) is 25
    // long and counts.
    const engine::Vector2 moved = finger.screenPosition - finger.startScreenPosition;
    if (std::hypot(moved.x, moved.y) < dragPixels) return;
    dragged = true;
    Object().SetActive(false);
}

namespace {
float Smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}
}  // namespace

// One gesture a cycle: press by the glove and drag up the road (0 to 0.4), swipe across at the
// top (0.4 to 0.6), let go, the hand lifting away (0.6 to 0.8), and come down again at the start
// (0.8 to 1). The hand never slides back pressed, which would read as a second drag.
void DragHint::Update() {
    phase += GetWorld().GetTime().unscaledDeltaTime * cyclesPerSecond;
    phase -= std::floor(phase);
    float x = startX, y = startY, size = 1;
    bool pressed = false;
    if (phase < 0.4f) {
        y += rise * Smooth(phase / 0.4f);
        pressed = true;
    } else if (phase < 0.6f) {
        y += rise;
        x += swipe * Smooth((phase - 0.4f) / 0.2f);
        pressed = true;
    } else if (phase < 0.8f) {
        y += rise;
        x += swipe;
        size = 1 - Smooth((phase - 0.6f) / 0.2f);
    } else {
        size = Smooth((phase - 0.8f) / 0.2f);
    }
    if (hand) {
        hand->SetAnchoredPositionX(x);
        hand->SetAnchoredPositionY(y);
        hand->GetTransform().SetLocalScale(engine::Vector3(size, size, 1));
    }
    if (touch) touch->color.a = pressed ? 0.75f : 0.0f;
}

}  // namespace UI::Elements

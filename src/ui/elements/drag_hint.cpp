/*
 * Swings a hand and pulses a ring from one shared phase while the hint's object is active. ShowFor
 * switches the object on or off, and the first long enough finger movement hides it and sets a
 * flag that keeps later ShowFor calls from showing it again.
 */
#include "ui/elements/drag_hint.h"

#include <cmath>

#include "engine/assets/type_registry.h"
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
    t.Field("travel", &DragHint::travel);
    t.Field("cyclesPerSecond", &DragHint::cyclesPerSecond);
    t.Field("dragPixels", &DragHint::dragPixels);
}
ENGINE_REGISTER_COMPONENT(DragHint)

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

void DragHint::Update() {
    // Unscaled time keeps the hand moving when game time is slowed or stopped.
    phase += GetWorld().GetTime().unscaledDeltaTime * cyclesPerSecond;
    // Keeps the phase in [0, 1), so it does not lose float precision as it grows.
    phase -= std::floor(phase);
    const float s = std::sin(phase * 6.2831853f);
    if (hand) hand->SetAnchoredPositionX(s * travel);
    // The ring under the fingertip is brightest where the hand turns round.
    if (touch) touch->color.a = 0.35f + 0.45f * std::fabs(s);
}

}  // namespace UI::Elements

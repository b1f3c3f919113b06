#include "services/input/lite_input.h"

#include "engine/input/input.h"

namespace Services::Input {

LiteInput::LiteInput(const engine::Input& input) : source(&input) { Reset(); }

void LiteInput::Reset() {
    isTouch = false;
    lastPoint = engine::Vector2(0, 0);
}

engine::Vector2 LiteInput::Check() {
    bool touch = false;
    engine::Vector3 position;
    return Check(touch, position);
}

engine::Vector2 LiteInput::Check(bool& _isTouch, engine::Vector3& _mousePosition) {
    // The input clamps the screen size to at least one pixel, so the divisions below are safe.
    const float width = float(source->ScreenWidth());
    const float height = float(source->ScreenHeight());
    const bool pressed = source->PointerHeld();
    const engine::Vector2 point = source->PointerPosition();
    _isTouch = pressed;
    _mousePosition = engine::Vector3(point.x, point.y, 0.0f);

    if (pressed != isTouch) {
        // A press or a release: anchor here; the drag starts at the next check.
        isTouch = pressed;
        lastPoint = point;
        return {0, 0};
    }
    if (!pressed) return {0, 0};

    // Both components in screen heights, so a drag of the same length reads the same either way.
    const engine::Vector2 drag((point.x - lastPoint.x) / width * (width / height), (point.y - lastPoint.y) / height);
    lastPoint = point;
    return drag;
}

}  // namespace Services::Input

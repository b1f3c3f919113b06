#pragma once
// The drag reader of the relative-drag input layer: turns the primary pointer into a drag
// measured in screen heights since the previous check.

#include "engine/core/math.h"
#include "services/i_service.h"

namespace engine {
class Input;
}

namespace Services::Input {

/// Reads the primary pointer (button held, position in pixels) of one world's input. Each check
/// moves the reader on, so a reader shared by several handlers gives the whole drag of a physics
/// step to the first handler that checks and (0, 0) to the others. Owned by a `LiteInputPlinth`
/// and shared with its handlers; the world's input must outlive it.
class LiteInput : public Infrastructure::IService {
public:
    /// Reads `input`; starts reset.
    explicit LiteInput(const engine::Input& input);

    /// Forgets the pointer: not held, last point (0, 0).
    void Reset();

    /// Reads the pointer once. Returns the drag since the previous check, both components in
    /// screen heights (x right, y up); (0, 0) in the check that sees a press or a release and
    /// while nothing is held. `_isTouch` receives whether the button is held, `_mousePosition`
    /// the pointer's position in pixels (z = 0).
    engine::Vector2 Check(bool& _isTouch, engine::Vector3& _mousePosition);
    /// The same, discarding the button state and the position.
    engine::Vector2 Check();

    /// Whether the pointer was held at the previous check.
    bool IsTouch() const { return isTouch; }
    /// The pointer position (pixels) at the previous check while held, or at the last press or release.
    engine::Vector2 LastPoint() const { return lastPoint; }

private:
    const engine::Input* source;
    bool isTouch = false;
    engine::Vector2 lastPoint{0, 0};
};

}  // namespace Services::Input

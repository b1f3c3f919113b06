#pragma once
// The first level's drag hint: a hand sliding from side to side across the lower screen, until
// the player drags for the first time in the run.

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
template <class T> class TypeInfo;
class RectTransform;
class Graphic;
struct Finger;
}  // namespace engine

namespace UI::Elements {

class DragHint : public engine::Behaviour {
public:
    engine::Ref<engine::RectTransform> hand;  // slides along x
    engine::Ref<engine::Graphic> touch;       // the ring under the fingertip; pulses
    int showOnLevel = 1;                      // the level number that shows the hint
    float travel = 200;                       // canvas units either side of the centre
    float cyclesPerSecond = 0.6f;             // slides there and back per second
    float dragPixels = 24;                    // a finger moving this far (pixels) is a drag

    /// Shows the hint when `level` is `showOnLevel` and the player has not dragged yet; hides it
    /// otherwise. Called when the in-game screen shows.
    void ShowFor(int level);
    /// True once the player has dragged in this run.
    bool Dragged() const { return dragged; }

    void OnEnable() override;
    void Update() override;

    static void Describe(engine::TypeInfo<DragHint>& t);

private:
    void OnFinger(const engine::Finger& finger);
    bool dragged = false;
    float phase = 0;
};

}  // namespace UI::Elements

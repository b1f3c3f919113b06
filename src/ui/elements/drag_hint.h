#pragma once
// The first level's punch hint: a hand that presses by the glove, drags up the road to where the
// enemies come from, swipes across there and lets go, over and over, until the player drags for
// the first time in the run.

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
    engine::Ref<engine::RectTransform> hand;  // moves along the gesture from its laid-out position
    engine::Ref<engine::Graphic> touch;       // the ring under the fingertip; shown while pressed
    int showOnLevel = 1;                      // the level number that shows the hint
    float rise = 460;                         // canvas units the hand drags up the road
    float swipe = 200;                        // canvas units of the swipe across, at the top
    float cyclesPerSecond = 0.5f;             // whole gestures per second
    float dragPixels = 24;                    // a finger moving this far (pixels) is a drag

    /// Shows the hint when `level` is `showOnLevel` and the player has not dragged yet; hides it
    /// otherwise. Called when the in-game screen shows.
    void ShowFor(int level);
    /// True once the player has dragged in this run.
    bool Dragged() const { return dragged; }

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    static void Describe(engine::TypeInfo<DragHint>& t);

private:
    void OnFinger(const engine::Finger& finger);
    bool dragged = false;
    float phase = 0;
    float startX = 0, startY = 0;  // the hand's laid-out position, where each gesture begins
};

}  // namespace UI::Elements

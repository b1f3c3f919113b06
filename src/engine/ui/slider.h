#pragma once
// A bar with a value between a minimum and a maximum, shown by a fill that stretches from the
// left. Not interactive unless asked: the game's bars only display.

#include "engine/core/event.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {

template <class T> class TypeInfo;
class RectTransform;

class Slider : public Behaviour {
public:
    float minValue = 0;
    float maxValue = 1;
    float value = 0;
    bool wholeNumbers = false;
    bool interactable = false;     // drag to set the value
    Ref<RectTransform> fillRect;   // its right anchor follows the value
    Ref<RectTransform> handleRect; // optional: its anchors sit at the value
    Event<> onValueChanged;

    static void Describe(TypeInfo<Slider>& t);

    float GetValue() const { return value; }
    /// Sets the value, clamped to [min, max] (rounded with `wholeNumbers`), and updates the fill.
    void SetValue(float v);
    /// The value as a fraction of the range (0 when the range is empty).
    float NormalizedValue() const;
    void SetNormalizedValue(float t);
    /// Moves the fill and handle to the current value.
    void UpdateVisuals();

    void Awake() override;
    void Update() override { UpdateVisuals(); }
};

}  // namespace engine

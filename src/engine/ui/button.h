#pragma once
// A pressable element: a press that starts on it and ends on it is a click.

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {

template <class T> class TypeInfo;
class Graphic;

class Button : public Behaviour {
public:
    bool interactable = true;
    Event<> onClick;                              // bound in templates
    Ref<Graphic> targetGraphic;                   // tinted while pressed; unset: the graphic on this object
    Color pressedTint{0.78f, 0.78f, 0.78f, 1};    // multiplies the target's colour while held
    Color disabledTint{0.7f, 0.7f, 0.7f, 0.6f};   // while not interactable
    float pressedScale = 0.95f;                   // drawn size while held (the transform is untouched)

    static void Describe(TypeInfo<Button>& t);

    /// Raises `onClick` when interactable (what a click does).
    void Click();
    bool IsPressed() const { return pressedBy_ >= 0; }
    /// The graphic that shows the button's state.
    Graphic* TargetGraphic() const;
    /// Colour multiplier and drawn scale for the current state.
    Color CurrentTint() const;
    float CurrentScale() const { return IsPressed() && interactable ? pressedScale : 1.0f; }

    void OnDisable() override { pressedBy_ = -1; }

private:
    friend class UiSystem;
    int pressedBy_ = -1;  // finger holding the button, or -1
};

}  // namespace engine

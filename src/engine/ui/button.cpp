/*
 * Registers a pressable element's fields and its Click method by name, raises the click event, and
 * works out the graphic and tint that show its state.
 */
#include "engine/ui/button.h"

#include "engine/scene/type_registry.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/graphic.h"

namespace engine {

void Button::Describe(TypeInfo<Button>& t) {
    t.Field("interactable", &Button::interactable);
    t.Field("onClick", &Button::onClick);
    t.Field("targetGraphic", &Button::targetGraphic);
    t.Field("pressedTint", &Button::pressedTint);
    t.Field("disabledTint", &Button::disabledTint);
    t.Field("pressedScale", &Button::pressedScale);
    t.Method("Click", &Button::Click);
}
ENGINE_REGISTER_COMPONENT(Button)

void Button::Click() {
    if (interactable && IsActiveAndEnabled()) onClick.Invoke();
}

Graphic* Button::TargetGraphic() const { return targetGraphic ? targetGraphic.Get() : GetComponent<Graphic>(); }

Color Button::CurrentTint() const {
    // Tested before the press, so a button that stops being interactable while held shows
    // disabledTint, not pressedTint.
    if (!interactable) return disabledTint;
    return IsPressed() ? pressedTint : Color(1, 1, 1, 1);
}

}  // namespace engine

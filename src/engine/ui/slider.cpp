/*
 * Keeps a number inside a range and shows it through the horizontal anchors of a fill and a
 * handle. A set stores the value and moves the anchors before listeners hear of it; a value
 * written straight to the field shows at the next update, without the event.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/type_registry.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void Slider::Describe(TypeInfo<Slider>& t) {
    t.Field("minValue", &Slider::minValue);
    t.Field("maxValue", &Slider::maxValue);
    t.Field("value", &Slider::value);
    t.Field("wholeNumbers", &Slider::wholeNumbers);
    t.Field("interactable", &Slider::interactable);
    t.Field("fillRect", &Slider::fillRect);
    t.Field("handleRect", &Slider::handleRect);
    t.Field("onValueChanged", &Slider::onValueChanged);
}
ENGINE_REGISTER_COMPONENT(Slider)

void Slider::Awake() { SetValue(value); }

void Slider::SetValue(float v) {
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    // NaN would pass through the clamp, since it compares false with both bounds.
    if (!std::isfinite(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    const bool changed = v != value;
    value = v;
    UpdateVisuals();
    if (changed) onValueChanged.Invoke();
}

float Slider::NormalizedValue() const {
    if (maxValue == minValue) return 0;
    // A reversed range works too: from 10 down to 0, value 7.5 gives -2.5 / -10 = 0.25.
    return std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * std::clamp(t, 0.0f, 1.0f)); }

void Slider::UpdateVisuals() {
    const float t = NormalizedValue();
    if (RectTransform* fill = fillRect.Get()) {
        fill->anchorMin.x = 0;
        fill->anchorMax.x = t;
    }
    if (RectTransform* handle = handleRect.Get()) {
        handle->anchorMin.x = t;
        handle->anchorMax.x = t;
    }
}

}  // namespace engine

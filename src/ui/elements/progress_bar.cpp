/*
 * Keeps no copy of the value: the slider holds it, and both writers clamp before storing, so 1.4
 * becomes 1 and -0.2 becomes 0. Init must run first, since SetValue relies on the range it sets.
 */
#include "ui/elements/progress_bar.h"

#include <algorithm>

#include "engine/scene/type_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace UI::Elements {

void ProgressBar::Describe(engine::TypeInfo<ProgressBar>& t) { t.Field("slider", &ProgressBar::slider); }
ENGINE_REGISTER_COMPONENT(ProgressBar)

void ProgressBar::Init(float value) {
    slider->minValue = 0;
    slider->maxValue = 1;
    slider->value = std::clamp(value, 0.0f, 1.0f);
}

float ProgressBar::Value() const { return slider->value; }

void ProgressBar::SetValue(float value) { slider->value = std::clamp(value, 0.0f, 1.0f); }

}  // namespace UI::Elements

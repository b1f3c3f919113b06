#pragma once

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
template <class T> class TypeInfo;
class Slider;
}  // namespace engine

namespace UI::Elements {

/// A slider restricted to 0..1.
class ProgressBar : public engine::Behaviour {
public:
    engine::Ref<engine::Slider> slider;

    /// Range 0 to 1, value clamped into it.
    void Init(float value);
    float Value() const;
    /// Stores `value` clamped to [0, 1].
    void SetValue(float value);

    static void Describe(engine::TypeInfo<ProgressBar>& t);
};

}  // namespace UI::Elements

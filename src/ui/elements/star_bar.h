#pragma once

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/tween/tween.h"

namespace engine {
template <class T> class TypeInfo;
class Slider;
class SceneObject;
}  // namespace engine

namespace UI::Elements {

/// A bar with three stars rating a value against three thresholds (lower values earn more).
class StarBar : public engine::Behaviour {
public:
    float starDuration = 0.3f;
    float sliderDuration = 0.5f;
    engine::Ref<engine::Slider> slider;
    engine::Ref<engine::SceneObject> star1, star2, star3;
    int star1Value = 30, star2Value = 20, star3Value = 10;

    void Init(int star1Value, int star2Value, int star3Value, int value);
    void Increment() { SetValue(value + 1, true, true); }
    void Decrement() { SetValue(value - 1, true, true); }
    /// Fades the bar in, then moves the slider and pops the stars.
    engine::Tween EnableAnimation(float duration);
    int Stars() const { return countStars; }
    int Value() const { return value; }
    void SetValue(int value, bool animation, bool stars);

    static void Describe(engine::TypeInfo<StarBar>& t);

private:
    void SliderAnim(float to, float duration);
    void SetStars(int count, bool animation);

    int value = 0;
    int countStars = 0;
    int oldCountStars = 0;
    engine::Tween starSequence;
    engine::Tween sliderTween;
};

}  // namespace UI::Elements

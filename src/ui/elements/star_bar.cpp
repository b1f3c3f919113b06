/*
 * Turns a value into a star count and a slider position, then animates both. SetValue does the
 * rating and passes the results to SliderAnim and SetStars, which hold separate tweens so that
 * either can restart alone. Init places the slider silently with no stars lit, and EnableAnimation
 * later replays the stored value with animation. The thresholds are expected to fall from
 * star1Value to star3Value.
 */
#include "ui/elements/star_bar.h"

#include <algorithm>

#include "engine/scene/type_registry.h"
#include "engine/core/math.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/slider.h"
#include "ui/ui_effector.h"

namespace UI::Elements {

using engine::Ease;

void StarBar::Describe(engine::TypeInfo<StarBar>& t) {
    t.Field("starDuration", &StarBar::starDuration);
    t.Field("sliderDuration", &StarBar::sliderDuration);
    t.Field("slider", &StarBar::slider);
    t.Field("star1", &StarBar::star1);
    t.Field("star2", &StarBar::star2);
    t.Field("star3", &StarBar::star3);
    t.Field("star1Value", &StarBar::star1Value);
    t.Field("star2Value", &StarBar::star2Value);
    t.Field("star3Value", &StarBar::star3Value);
    t.Method("Increment", &StarBar::Increment);
    t.Method("Decrement", &StarBar::Decrement);
}
ENGINE_REGISTER_COMPONENT(StarBar)

void StarBar::Init(int s1, int s2, int s3, int v) {
    star1Value = s1;
    star2Value = s2;
    star3Value = s3;
    for (auto* s : {star1.Get(), star2.Get(), star3.Get()}) s->SetActive(false);
    starSequence.Kill(false);
    starSequence = GetWorld().Get<engine::Tweens>().CreateSequence();
    // Matches the three stars just hidden, so the next SetStars with a count above zero registers
    // as a change.
    oldCountStars = 0;
    // Rates the value and places the slider at once, but leaves the stars dark for EnableAnimation
    // to reveal.
    SetValue(v, false, false);
}

engine::Tween StarBar::EnableAnimation(float duration) {
    auto fade = UIEffector::FadeInElement(slider->Object(), duration, Ease::OutQuad);
    // The bar may be gone by the time the fade ends (its object destroyed): then nothing moves.
    engine::Ref<StarBar> self(this);
    fade.OnComplete([self] {
        // Reads the value when the fade ends, so a change made during the fade is the one shown.
        if (self) self->SetValue(self->value, true, true);
    });
    return fade;
}

// Each star owns a third of the slider, filled as the value falls to the next threshold. With
// thresholds 30, 20, 10 and a slider of 0 to 1, 25 gives one star at about 0.17, 15 gives two at
// 0.5, 5 gives three at about 0.83, and 35 gives none at the minimum.
void StarBar::SetValue(int v, bool animation, bool stars) {
    value = v;
    const float min = slider->minValue, max = slider->maxValue;
    const float third = (max - min) / 3;
    int count = 0;
    float target = min;
    // The strictest threshold is tested first, because a value that meets it also meets the looser
    // ones.
    if (v <= star3Value) {
        count = 3;
        target = (max - third) + third * engine::InverseLerp(float(star3Value), 0, float(v));
    } else if (v <= star2Value) {
        count = 2;
        const float t = engine::InverseLerp(float(star2Value), float(star3Value), float(v));
        target = (min + third) + ((max - third) - (min + third)) * t;
    } else if (v <= star1Value) {
        count = 1;
        target = min + third * engine::InverseLerp(float(star1Value), float(star2Value), float(v));
    }
    countStars = count;
    if (animation) {
        SliderAnim(target, sliderDuration);
    } else {
        slider->value = target;
    }
    if (stars) SetStars(countStars, animation);
}

void StarBar::SliderAnim(float to, float duration) {
    sliderTween.Kill(false);
    engine::Ref<engine::Slider> s = slider;
    // The start is read from the slider itself, so a new run continues from wherever the last one
    // left it.
    sliderTween = GetWorld().Get<engine::Tweens>().To<float>(
        [s] { return s ? s->value : 0.0f; }, [s](float v) {
            if (s) s->value = v;
        },
        to, duration);
}

void StarBar::SetStars(int count, bool animation) {
    // An unchanged count leaves a running star animation undisturbed.
    if (count == oldCountStars) return;
    oldCountStars = count;
    // Ended before the ActiveSelf tests below, since the callbacks of a zoom-out switch stars off.
    starSequence.Kill(true);
    auto seq = GetWorld().Get<engine::Tweens>().CreateSequence();
    starSequence = seq;
    const int n = std::clamp(count, 0, 3);
    countStars = n;
    engine::SceneObject* stars[3] = {star1.Get(), star2.Get(), star3.Get()};
    // Stars already lit are skipped and the rest pop one after another: going from 1 to 3 plays
    // star2, then star3.
    for (int i = 0; i < n; ++i) {
        if (stars[i]->ActiveSelf()) continue;
        stars[i]->SetActive(true);
        if (animation) {
            seq.Append(UIEffector::ZoomInElement(*stars[i], starDuration, Ease::OutBack));
        } else {
            stars[i]->GetTransform().SetLocalScale(engine::Vector3(1));
        }
    }
    for (int i = n; i < 3; ++i) {
        if (!stars[i]->ActiveSelf()) continue;
        if (animation) {
            engine::Ref<engine::SceneObject> star(stars[i]);
            auto out = UIEffector::ZoomOutElement(*stars[i], starDuration, Ease::OutBack);
            // The star stays active until its zoom-out ends, otherwise it would vanish at once.
            out.OnComplete([star] {
                if (star) star->SetActive(false);
            });
            seq.Append(out);
        } else {
            stars[i]->SetActive(false);
        }
    }
}

}  // namespace UI::Elements

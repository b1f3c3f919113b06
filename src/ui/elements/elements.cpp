// The star bar and the two-face button.

#include <algorithm>

#include "engine/assets/type_registry.h"
#include "engine/core/math.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "ui/elements/double_button.h"
#include "ui/elements/star_bar.h"
#include "ui/ui_effector.h"

namespace UI::Elements {

using engine::Ease;

// ---- StarBar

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
    // SetValue tests star3Value first and star1Value last, so the limits must fall from s1 to s3,
    // as in 30, 20, 10.
    star1Value = s1;
    star2Value = s2;
    star3Value = s3;
    for (auto* s : {star1.Get(), star2.Get(), star3.Get()}) s->SetActive(false);
    starSequence.Kill(false);
    starSequence = GetWorld().Get<engine::Tweens>().CreateSequence();
    // Matches the stars just hidden, so the next SetStars with a higher count shows them.
    oldCountStars = 0;
    // Only the slider is placed here; the stars wait for a call with stars set, such as the one at
    // the end of EnableAnimation.
    SetValue(v, false, false);
}

// Reads value when the fade ends, not when it starts, so a SetValue made in between decides where
// the slider and stars animate to.
engine::Tween StarBar::EnableAnimation(float duration) {
    auto fade = UIEffector::FadeInElement(slider->Object(), duration, Ease::OutQuad);
    // The bar may be gone by the time the fade ends (its object destroyed): then nothing moves.
    engine::Ref<StarBar> self(this);
    fade.OnComplete([self] {
        if (self) self->SetValue(self->value, true, true);
    });
    return fade;
}

// A lower v earns more stars and fills the slider further, one third per star. With limits 30, 20,
// 10 and a slider from 0 to 3, v = 25 gives 1 star at 0.5, v = 15 gives 2 at 1.5, v = 5 gives 3 at
// 2.5, and anything above 30 gives none at 0.
void StarBar::SetValue(int v, bool animation, bool stars) {
    value = v;
    const float min = slider->minValue, max = slider->maxValue;
    const float third = (max - min) / 3;
    int count = 0;
    float target = min;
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
    // The earlier tween is dropped so that two do not write the slider at once.
    sliderTween.Kill(false);
    engine::Ref<engine::Slider> s = slider;
    sliderTween = GetWorld().Get<engine::Tweens>().To<float>(
        [s] { return s ? s->value : 0.0f; }, [s](float v) {
            if (s) s->value = v;
        },
        to, duration);
}

void StarBar::SetStars(int count, bool animation) {
    // Compares with the count last passed here, because SetValue has already overwritten
    // countStars.
    if (count == oldCountStars) return;
    oldCountStars = count;
    // Ended before ActiveSelf is read below: a star that is shrinking away stays active until its
    // zoom-out completes.
    starSequence.Kill(true);
    auto seq = GetWorld().Get<engine::Tweens>().CreateSequence();
    starSequence = seq;
    // SetValue passes 0 to 3; the clamp keeps any other count inside the three-element array.
    const int n = std::clamp(count, 0, 3);
    countStars = n;
    engine::SceneObject* stars[3] = {star1.Get(), star2.Get(), star3.Get()};
    for (int i = 0; i < n; ++i) {
        // Stars already up are left alone. Going from 1 to 3, star 2 zooms in and then star 3, so
        // the sequence lasts twice starDuration.
        if (stars[i]->ActiveSelf()) continue;
        stars[i]->SetActive(true);
        if (animation) {
            seq.Append(UIEffector::ZoomInElement(*stars[i], starDuration, Ease::OutBack));
        } else {
            // No zoom runs in this case to bring the star to full size.
            stars[i]->GetTransform().SetLocalScale(engine::Vector3(1));
        }
    }
    for (int i = n; i < 3; ++i) {
        if (!stars[i]->ActiveSelf()) continue;
        if (animation) {
            engine::Ref<engine::SceneObject> star(stars[i]);
            auto out = UIEffector::ZoomOutElement(*stars[i], starDuration, Ease::OutBack);
            // Hidden only once the zoom is over, or the shrinking would not be seen.
            out.OnComplete([star] {
                if (star) star->SetActive(false);
            });
            seq.Append(out);
        } else {
            stars[i]->SetActive(false);
        }
    }
}

// ---- DoubleButton

void DoubleButton::Describe(engine::TypeInfo<DoubleButton>& t) {
    t.Field("animDuration", &DoubleButton::animDuration);
    t.Field("FirstButton", &DoubleButton::FirstButton);
    t.Field("SecondButton", &DoubleButton::SecondButton);
    t.Field("Pointer", &DoubleButton::Pointer);
    t.Field("onClickFirst", &DoubleButton::onClickFirst);
    // Layouts saved before the rename still bind their first-face listeners.
    t.Field("onClick1", &DoubleButton::onClickFirst);
    t.Field("onClickSecond", &DoubleButton::onClickSecond);
    t.Field("isMask", &DoubleButton::isMask);
    t.Method("OnClickFirst", &DoubleButton::OnClickFirst);
    t.Method("OnClickSecond", &DoubleButton::OnClickSecond);
    t.Method("Lock", &DoubleButton::Lock);
    t.Method("Unlock", &DoubleButton::Unlock);
    t.Method("Inactive", &DoubleButton::Inactive);
    t.Method("Active", &DoubleButton::Active);
    t.Method("ShowPointer", &DoubleButton::ShowPointer);
    t.Method("HidePointer", &DoubleButton::HidePointer);
    t.Method("Reset", &DoubleButton::Reset);
}
ENGINE_REGISTER_COMPONENT(DoubleButton)

namespace {
// Tests the squared length, so a scale vector shorter than 1e-5 counts as zero and a zoom need not
// end on exactly 0.
bool IsZeroScale(const engine::Vector3& s) { return glm::dot(s, s) < 1e-10f; }
}  // namespace

// On a new control both saved locks are false, so both faces accept clicks until Reset or a swap
// sets them.
void DoubleButton::Awake() {
    sequence = GetWorld().Get<engine::Tweens>().CreateSequence();
    fstLock = fstLockSafe;
    sndLock = sndLockSafe;
    isLock = false;
}

void DoubleButton::OnClickFirst() {
    if (fstLock || isLock) return;
    // Listeners run before the swap, so one that calls Lock does not prevent it.
    onClickFirst.Invoke();
    ShowSecondButton();
}

void DoubleButton::OnClickSecond() {
    if (sndLock || isLock) return;
    onClickSecond.Invoke();
    ShowFirstButton();
}

void DoubleButton::ShowSecondButton() { Swap(*FirstButton, *SecondButton, true); }
void DoubleButton::ShowFirstButton() { Swap(*SecondButton, *FirstButton, false); }

// Shrinks one face, then grows the other, with both locked meanwhile. The saved locks already
// describe the end state: after a swap to the second face the first is locked and the second is
// free.
void DoubleButton::Swap(engine::Button& from, engine::Button& to, bool toSecond) {
    // Comes before the locks are set, since a completion callback run by ending the old swap would
    // unlock a face.
    sequence.Kill(true);
    fstLock = sndLock = true;
    fstLockSafe = toSecond;
    sndLockSafe = !toSecond;
    auto seq = GetWorld().Get<engine::Tweens>().CreateSequence();
    sequence = seq;
    from.GetTransform().SetLocalScale(engine::Vector3(1));
    seq.Insert(0, UIEffector::ZoomOutElement(from.Object(), animDuration, Ease::OutBack));
    auto zoomIn = UIEffector::ZoomInElement(to.Object(), animDuration, Ease::OutBack);
    // The faces may outlive the control (removed mid-swap): their zooms finish, nothing else.
    engine::Ref<DoubleButton> self(this);
    zoomIn.OnComplete([self, toSecond] {
        if (!self) return;
        if (toSecond) {
            self->sndLock = false;
        } else {
            self->fstLock = false;
        }
    });
    // Starts as the zoom-out ends: with animDuration 0.2 the new face grows from 0.2 to 0.4
    // seconds.
    seq.Insert(animDuration, zoomIn);
}

// isLock is separate because a swap that finishes during a Lock clears one face's lock; clicks
// must still be refused then.
void DoubleButton::Lock() { fstLock = sndLock = isLock = true; }

// Called in the middle of a swap, this frees the arriving face before its zoom has ended.
void DoubleButton::Unlock() {
    fstLock = fstLockSafe;
    sndLock = sndLockSafe;
    isLock = false;
}

// Zooms the whole control, not a face, and leaves the locks as they are. A control already at zero
// scale is not zoomed again.
void DoubleButton::Inactive() {
    sequence.Kill(true);
    if (IsZeroScale(GetTransform().LocalScale())) return;
    auto seq = GetWorld().Get<engine::Tweens>().CreateSequence();
    seq.Append(UIEffector::ZoomOutElement(Object(), animDuration, Ease::OutBack));
    sequence = seq;
}

void DoubleButton::Active() {
    sequence.Kill(true);
    // Only a control at zero scale is zoomed in, so calling this on a visible one just ends the
    // running sequence.
    if (!IsZeroScale(GetTransform().LocalScale())) return;
    auto seq = GetWorld().Get<engine::Tweens>().CreateSequence();
    seq.Append(UIEffector::ZoomInElement(Object(), animDuration, Ease::OutBack));
    sequence = seq;
}

// Pointer is used without a null test, here and in HidePointer, so it must be assigned; Reset
// needs it too.
void DoubleButton::ShowPointer() { Pointer->SetActive(true); }
void DoubleButton::HidePointer() { Pointer->SetActive(false); }

void DoubleButton::Reset() {
    FirstButton->Object().SetActive(true);
    SecondButton->Object().SetActive(true);
    FirstButton->GetTransform().SetLocalScale(engine::Vector3(1));
    SecondButton->GetTransform().SetLocalScale(engine::Vector3(0));
    fstLock = false;
    sndLock = true;
    fstLockSafe = false;
    sndLockSafe = true;
    GetTransform().SetLocalScale(engine::Vector3(1));
    // The scale was just set to 1, so this starts no zoom and only ends the running sequence.
    Active();
    // Follows Active so that the locks are taken from the saved values last, and also lifts a Lock
    // made earlier.
    Unlock();
    HidePointer();
}

}  // namespace UI::Elements

/*
 * Runs a control with two button faces, where a click on the live face fires its event and swaps
 * to the other. Clicks pass one lock per face plus isLock over both. The pair fstLockSafe and
 * sndLockSafe records which face should answer once nothing is moving or locked, and Unlock copies
 * that pair into the live flags. Swaps and zooms of the whole control share one sequence handle,
 * so starting either ends the one before.
 */
#include "ui/elements/double_button.h"

#include "engine/scene/type_registry.h"
#include "engine/core/math.h"
#include "engine/ui/button.h"
#include "ui/ui_effector.h"

namespace UI::Elements {

using engine::Ease;

// The strings are the names that saved layouts bind to, so a member can be renamed freely but its
// string cannot.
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
// Compares the squared length, so a uniform scale of 0.000001 (squared length 3e-12) counts as
// zero although a zoom did not land exactly on it.
bool IsZeroScale(const engine::Vector3& s) { return glm::dot(s, s) < 1e-10f; }
}  // namespace

void DoubleButton::Awake() {
    sequence = GetWorld().Get<engine::Tweens>().CreateSequence();
    fstLock = fstLockSafe;
    sndLock = sndLockSafe;
    isLock = false;
}

// Listeners run before the swap, so they still see the first face as the live one. If a listener
// calls Lock, the swap still plays but isLock keeps later clicks out.
void DoubleButton::OnClickFirst() {
    if (fstLock || isLock) return;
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

// Zooms `from` out over the first animDuration and `to` in over the second, so a swap lasts twice
// animDuration. `toSecond` must agree with the order of the two buttons, because the locks follow
// it and not the references.
void DoubleButton::Swap(engine::Button& from, engine::Button& to, bool toSecond) {
    sequence.Kill(true);
    // Neither face answers during the swap. This comes after the kill, so a callback of the old
    // sequence cannot reopen a face.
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
    // Opens just the arriving face: with toSecond true, sndLock clears and fstLock stays set.
    // isLock is left alone, so a Lock made mid-swap still holds.
    zoomIn.OnComplete([self, toSecond] {
        if (!self) return;
        if (toSecond) {
            self->sndLock = false;
        } else {
            self->fstLock = false;
        }
    });
    seq.Insert(animDuration, zoomIn);
}

void DoubleButton::Lock() { fstLock = sndLock = isLock = true; }

void DoubleButton::Unlock() {
    fstLock = fstLockSafe;
    sndLock = sndLockSafe;
    isLock = false;
}

void DoubleButton::Inactive() {
    // Ended before the scale is read, so the test below sees what the old animation left behind.
    sequence.Kill(true);
    if (IsZeroScale(GetTransform().LocalScale())) return;
    auto seq = GetWorld().Get<engine::Tweens>().CreateSequence();
    seq.Append(UIEffector::ZoomOutElement(Object(), animDuration, Ease::OutBack));
    sequence = seq;
}

void DoubleButton::Active() {
    sequence.Kill(true);
    if (!IsZeroScale(GetTransform().LocalScale())) return;
    auto seq = GetWorld().Get<engine::Tweens>().CreateSequence();
    seq.Append(UIEffector::ZoomInElement(Object(), animDuration, Ease::OutBack));
    sequence = seq;
}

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
    Active();
    // Runs after Active has ended the old sequence, so the live flags finish as first open, second
    // locked.
    Unlock();
    HidePointer();
}

}  // namespace UI::Elements

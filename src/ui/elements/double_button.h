/*
 * Declares a control whose clicks pass a lock test, notify listeners and then start a swap of the
 * two faces. Swaps and the zooms of the whole control share one tween, so starting either ends the
 * other. Each face has its own lock, and a further lock covers the whole control.
 */
#pragma once

#include "engine/core/event.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/tween/tween.h"

namespace engine {
template <class T> class TypeInfo;
class Button;
class SceneObject;
}  // namespace engine

namespace UI::Elements {

/// A control with two faces that swaps faces with a zoom whenever one is clicked.
class DoubleButton : public engine::Behaviour {
public:
    // Seconds for each zoom; a swap runs two in turn, so 0.4 by default.
    float animDuration = 0.2f;
    engine::Ref<engine::Button> FirstButton;
    engine::Ref<engine::Button> SecondButton;
    engine::Ref<engine::SceneObject> Pointer;
    engine::Event<> onClickFirst;
    engine::Event<> onClickSecond;
    bool isMask = false;

    void OnClickFirst();
    void OnClickSecond();
    void ShowSecondButton();
    void ShowFirstButton();
    void Lock();
    void Unlock();
    void Inactive();
    void Active();
    void ShowPointer();
    void HidePointer();
    void Reset();
    bool FirstLocked() const { return fstLock; }
    bool SecondLocked() const { return sndLock; }
    bool IsLock() const { return isLock; }

    void Awake() override;

    static void Describe(engine::TypeInfo<DoubleButton>& t);

private:
    void Swap(engine::Button& from, engine::Button& to, bool toSecond);
    bool fstLock = false, sndLock = false;
    // The face locks that Unlock and Awake restore; Lock leaves them untouched.
    bool fstLockSafe = false, sndLockSafe = false;
    bool isLock = false;
    engine::Tween sequence;
};

}  // namespace UI::Elements

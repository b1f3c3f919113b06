#pragma once
// The moment a world stops being played, told to whoever must store something before it ends.

#include "engine/core/event.h"
#include "engine/scene/world.h"

namespace engine {

/// Raised once when the game stops running its world: the app quitting however it was asked to
/// (Escape, the window closing, a signal), a headless run reaching its end, or the world going
/// away. Every object and system still works then: the last moment to store what would otherwise
/// be lost.
class QuitNotice : public System {
public:
    using System::System;
    /// Listeners run once, from Notify (or the world's end, when nobody called it).
    Event<>& Quitting() { return quitting_; }
    /// Raises Quitting unless it was raised already.
    void Notify() {
        if (raised_) return;
        raised_ = true;
        quitting_.Invoke();
    }

private:
    Event<> quitting_;
    bool raised_ = false;
};

}  // namespace engine

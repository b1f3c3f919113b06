#pragma once

#include "engine/core/event.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
template <class T> class TypeInfo;
class Text;
}  // namespace engine

namespace UI::Screens {

/// The panel over a paused level. A tap anywhere on it asks to resume; the game flow decides.
class PauseScreen : public engine::Behaviour {
public:
    engine::Ref<engine::Text> caption;  // laid out; not driven by code

    /// Raised when the player taps the panel.
    engine::Event<> onResume;

    /// What a tap on the panel does (bound in the scene).
    void OnClickResume() { onResume.Invoke(); }

    static void Describe(engine::TypeInfo<PauseScreen>& t);
};

}  // namespace UI::Screens

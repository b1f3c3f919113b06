/*
 * Registers the pause panel's caption and tap handler by name, so that a scene can bind to them.
 */
#include "ui/screens/pause_screen.h"

#include "engine/scene/type_registry.h"
#include "engine/ui/text.h"

namespace UI::Screens {

void PauseScreen::Describe(engine::TypeInfo<PauseScreen>& t) {
    t.Field("caption", &PauseScreen::caption);
    t.Method("OnClickResume", &PauseScreen::OnClickResume);
}
ENGINE_REGISTER_COMPONENT(PauseScreen)

}  // namespace UI::Screens

/*
 * Fills in the texts, activates the object and lets Update count down to hiding it. Calling Show
 * again while it is up replaces the text and restarts the countdown.
 */
#include "ui/elements/notice.h"

#include "engine/scene/type_registry.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/text.h"

namespace UI::Elements {

void Notice::Describe(engine::TypeInfo<Notice>& t) {
    t.Field("title", &Notice::title);
    t.Field("reason", &Notice::reason);
    t.Field("showSeconds", &Notice::showSeconds);
}
ENGINE_REGISTER_COMPONENT(Notice)

void Notice::Show(const std::string& text, const std::string& headline) {
    if (title) {
        // Saved before the first overwrite, so a later call without a headline can put the scene's
        // own back.
        if (sceneTitle.empty()) sceneTitle = title->text;
        title->SetText(headline.empty() ? sceneTitle : headline);
    }
    if (reason) reason->SetText(text);
    left = showSeconds;
    Object().SetActive(true);
}

bool Notice::Shown() const { return Object().ActiveInHierarchy(); }

void Notice::Update() {
    // Unscaled: a paused game still lets the notice go.
    left -= GetWorld().GetTime().unscaledDeltaTime;
    if (left <= 0) Object().SetActive(false);
}

}  // namespace UI::Elements

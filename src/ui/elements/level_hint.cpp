/*
 * Activates the object on its own level, pops it in and lets Update count it down until it
 * deactivates itself. Each showing refills the countdown.
 */
#include "ui/elements/level_hint.h"

#include "engine/scene/type_registry.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "ui/ui_effector.h"

namespace UI::Elements {

void LevelHint::Describe(engine::TypeInfo<LevelHint>& t) {
    t.Field("showOnLevel", &LevelHint::showOnLevel);
    t.Field("showSeconds", &LevelHint::showSeconds);
}
ENGINE_REGISTER_COMPONENT(LevelHint)

void LevelHint::ShowFor(int level) {
    const bool show = level == showOnLevel;
    Object().SetActive(show);
    if (!show) return;
    left = showSeconds;
    // The earlier pop ends before a new one starts, so two zooms do not drive the same scale at
    // once.
    pop.Kill(true);
    pop = UIEffector::ZoomInElement(Object(), 0.35f, engine::Ease::OutBack);
    pop.BindTo(*this, engine::OnOwnerGone::Complete);
}

void LevelHint::Update() {
    // Unscaled: the hint's time is the player's reading time, whatever the game's pace.
    left -= GetWorld().GetTime().unscaledDeltaTime;
    if (left <= 0) Object().SetActive(false);
}

}  // namespace UI::Elements

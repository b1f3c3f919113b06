/*
 * Brings in the restart button when the panel is enabled and turns one click on it into a restart
 * request through GameEvents. The lock is set on enabling, released when the zoom completes, and
 * set again by the accepted click. Init must come before that click, which uses the audio service.
 */
#include "ui/screens/fail_level_screen.h"

#include "engine/scene/type_registry.h"
#include "engine/tween/tween.h"
#include "engine/ui/text.h"
#include "game/game_events.h"
#include "services/audio/audio_service.h"
#include "services/data/data_service.h"
#include "services/data/progress.h"
#include "ui/ui_effector.h"

namespace UI::Screens {

using engine::Ease;

void FailLevelScreen::Describe(engine::TypeInfo<FailLevelScreen>& t) {
    t.Field("RestartLevelBtn", &FailLevelScreen::RestartLevelBtn);
    t.Field("FailLevelBG", &FailLevelScreen::FailLevelBG);
    t.Field("FailLevelText", &FailLevelScreen::FailLevelText);
    t.Field("Score", &FailLevelScreen::Score);
    t.Method("OnClickRestartLevel", &FailLevelScreen::OnClickRestartLevel);
}
ENGINE_REGISTER_COMPONENT(FailLevelScreen)

void FailLevelScreen::Init(Services::DataService::IDataService<Infrastructure::Progress>* data,
                           Services::Audio::AudioService* audio) {
    dataService = data;
    audioService = audio;
}

void FailLevelScreen::OnEnable() {
    resetButtonLock = true;
    // Bound to this panel because the completion callback captures a bare `this`.
    auto seq = GetWorld().Get<engine::Tweens>().CreateSequence().BindTo(*this, engine::OnOwnerGone::Complete);
    RestartLevelBtn->GetTransform().SetLocalScale(engine::Vector3(0));
    seq.Insert(0, UIEffector::ZoomInElement(*RestartLevelBtn, 0.3f, Ease::OutBack));
    seq.OnComplete([this] { resetButtonLock = false; });
    failLevelScreenSequence = seq;
}

void FailLevelScreen::OnClickRestartLevel() {
    if (resetButtonLock) return;
    // Locks again at once, so a double click asks for one restart; the next enabling starts the
    // cycle that releases it.
    resetButtonLock = true;
    audioService->PlayButtonClick();
    GetWorld().Get<::Game::GameEvents>().restartAsked.Invoke();
}

}  // namespace UI::Screens

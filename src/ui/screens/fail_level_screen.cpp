#include "ui/screens/fail_level_screen.h"

#include "engine/assets/type_registry.h"
#include "engine/tween/tween.h"
#include "engine/ui/text.h"
#include "flow/states/game_state_machine.h"
#include "flow/states/reset_state.h"
#include "game/level.h"
#include "services/audio/audio_service.h"
#include "services/data/data_service.h"
#include "services/data/progress.h"
#include "ui/ui_effector.h"

namespace UI::Screens {

using engine::Ease;
using Infrastructure::States::ResetState;

void FailLevelScreen::Describe(engine::TypeInfo<FailLevelScreen>& t) {
    t.Field("RestartLevelBtn", &FailLevelScreen::RestartLevelBtn);
    t.Field("FailLevelBG", &FailLevelScreen::FailLevelBG);
    t.Field("FailLevelText", &FailLevelScreen::FailLevelText);
    t.Field("Score", &FailLevelScreen::Score);
    t.Method("OnClickRestartLevel", &FailLevelScreen::OnClickRestartLevel);
}
ENGINE_REGISTER_COMPONENT(FailLevelScreen)

void FailLevelScreen::Init(Infrastructure::States::GameStateMachine* machine,
                           Services::DataService::IDataService<Infrastructure::Progress>* data,
                           Services::Audio::AudioService* audio) {
    stateMachine = machine;
    dataService = data;
    audioService = audio;
}

void FailLevelScreen::OnEnable() {
    resetButtonLock = true;
    auto seq = GetWorld().Get<engine::Tweens>().CreateSequence().BindTo(*this, engine::OnOwnerGone::Complete);
    RestartLevelBtn->GetTransform().SetLocalScale(engine::Vector3(0));
    seq.Insert(0, UIEffector::ZoomInElement(*RestartLevelBtn, 0.3f, Ease::OutBack));
    seq.OnComplete([this] { resetButtonLock = false; });
    failLevelScreenSequence = seq;
}

void FailLevelScreen::OnClickRestartLevel() {
    if (resetButtonLock) return;
    ::Game::Level* levelComponent = GetWorld().GetScene().FindObjectOfType<::Game::Level>();
    levelComponent->Restart();
    resetButtonLock = true;
    audioService->PlayButtonClick();
    stateMachine->Enter<ResetState>();
}

}  // namespace UI::Screens

/*
 * Fills the in-game screen from the progress data each time it is enabled, plays a short show
 * animation and passes a restart tap on as a game event. Init has to supply the services before
 * the object is enabled, because OnEnable reads progress through dataService. OnEnable writes the
 * labels first and then starts the animation, whose handle is kept so that the next run can end
 * the previous one.
 */
#include "ui/screens/game_screen.h"

#include <string>

#include "engine/scene/type_registry.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/game_events.h"
#include "services/audio/audio_service.h"
#include "services/data/data_service.h"
#include "services/data/progress.h"
#include "services/i_game_factory.h"
#include "ui/elements/drag_hint.h"
#include "ui/elements/level_hint.h"
#include "ui/elements/progress_bar.h"
#include "ui/screens/main_screen.h"
#include "ui/ui_effector.h"

namespace UI::Screens {

using engine::Ease;

void GameScreen::Describe(engine::TypeInfo<GameScreen>& t) {
    t.Field("RestartBtn", &GameScreen::RestartBtn);
    t.Field("LevelTextCurrent", &GameScreen::LevelTextCurrent);
    t.Field("score", &GameScreen::score);
    t.Field("LevelText", &GameScreen::LevelText);
    t.Field("progressBar", &GameScreen::progressBar);
    t.Field("dragHint", &GameScreen::dragHint);
    t.Field("hints", &GameScreen::hints);
    t.Field("GemsPanel", &GameScreen::GemsPanel);
    t.Field("buttonsDuration", &GameScreen::buttonsDuration);
    t.Method("OnClickRestart", &GameScreen::OnClickRestart);
}
ENGINE_REGISTER_COMPONENT(GameScreen)

void GameScreen::Init(Services::DataService::IDataService<Infrastructure::Progress>* data,
                      Services::Audio::AudioService* audio) {
    dataService = data;
    audioService = audio;
    progressBar->Init(0);
}

void GameScreen::Awake() {
    // Tall, narrow screens: make room for the notch.
    const engine::Vector2 screen = GetWorld().Get<engine::Input>().ScreenSize();
    // The height test keeps the division from running on a zero size. A 1080x2340 screen gives
    // 0.46 and is shifted, 1080x1920 gives 0.56 and is not. The shift is relative, so repeating it
    // on each show would add up.
    if (screen.y > 0 && screen.x / screen.y < 0.54f) {
        LevelText->Object().GetRequiredComponent<engine::RectTransform>().anchoredPosition.y -= 36;
    }
}

void GameScreen::OnEnable() {
    SetLevel(dataService->Data().level());
    SetScore(dataService->Data().money());
    const int level = dataService->Data().level();
    if (Elements::DragHint* hint = dragHint.Get()) hint->ShowFor(level);
    // Entries left empty are skipped; every other hint gets the same level number.
    for (const auto& hint : hints)
        if (hint) hint->ShowFor(level);
    LevelText->text.clear();
    ShowAnimation();
}

void GameScreen::ShowAnimation(CloseCallback callback) {
    // Ends the earlier run first, so that two sequences don't drive the same label and button.
    gameScreenSequence.Kill(true);
    auto seq = GetWorld().Get<engine::Tweens>().CreateSequence().BindTo(*this, engine::OnOwnerGone::Complete);
    seq.Insert(0, UIEffector::FadeInText(*LevelTextCurrent, 0.5f, Ease::OutQuad));
    seq.Insert(0, UIEffector::ZoomInElement(RestartBtn->Object(), 0.3f, Ease::OutBack));
    seq.OnComplete([callback] {
        if (callback) callback();
    });
    gameScreenSequence = seq;
}

void GameScreen::SetLevel(int value) { LevelTextCurrent->text = "LEVEL " + std::to_string(value); }
// Despite the name, OnEnable feeds this the money total.
void GameScreen::SetScore(int value) { score->text = std::to_string(value); }
void GameScreen::SetProgress(float value) { progressBar->SetValue(value); }
void GameScreen::Reset() { RestartBtn->Object().SetActive(true); }

void GameScreen::OnClickRestart() {
    engine::Log::Info("ADSA");
    GetWorld().Get<::Game::GameEvents>().restartAsked.Invoke();
    audioService->PlayButtonClick();
}

}  // namespace UI::Screens

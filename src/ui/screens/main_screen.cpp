/*
 * Shows the start screen's money count, plays its entrance and turns taps into a play event or a
 * call to open the settings. Awake records the placed layout and OnEnable replays the entrance
 * from it, so Awake must come before the first show, and Init before OnEnable, which reads
 * dataService. While the entrance runs, isLock makes both click handlers return without effect;
 * the sequence's completion callback clears it.
 */
#include "ui/screens/main_screen.h"

#include <string>

#include "engine/scene/type_registry.h"
#include "engine/scene/scene_object.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/game_events.h"
#include "services/audio/audio_service.h"
#include "services/data/data_service.h"
#include "services/data/progress.h"
#include "ui/screens/game_screen.h"
#include "ui/ui_effector.h"
#include "ui/ui_service.h"

namespace UI::Screens {

using engine::Ease;

namespace {
// Screen elements are UI objects: they always carry a RectTransform.
engine::Vector2 AnchoredPosition(engine::SceneObject& o) { return o.GetRequiredComponent<engine::RectTransform>().anchoredPosition; }
void SetAnchoredPosition(engine::SceneObject& o, const engine::Vector2& p) {
    o.GetRequiredComponent<engine::RectTransform>().anchoredPosition = p;
}
}  // namespace

void MainScreen::Describe(engine::TypeInfo<MainScreen>& t) {
    // The strings are the registered names, separate from the C++ identifiers: renaming a member
    // alone leaves its registered name as it was.
    t.Field("animDuration", &MainScreen::animDuration);
    t.Field("GameTitle", &MainScreen::GameTitle);
    t.Field("TapToStart", &MainScreen::TapToStart);
    t.Field("SettingBtn", &MainScreen::SettingBtn);
    t.Field("GemsPanel", &MainScreen::GemsPanel);
    t.Field("GemsCounter", &MainScreen::GemsCounter);
    t.Method("OnClickStartPlay", &MainScreen::OnClickStartPlay);
    t.Method("OnClickSetting", &MainScreen::OnClickSetting);
}
ENGINE_REGISTER_COMPONENT(MainScreen)

void MainScreen::Init(Services::UI::UIService* ui, Services::Audio::AudioService* audio,
                      Services::DataService::IDataService<Infrastructure::Progress>* data) {
    uiService = ui;
    audioService = audio;
    dataService = data;
}

void MainScreen::Awake() {
    // The layout as placed in the scene: every show animation starts from it.
    gameTitlePosition = AnchoredPosition(*GameTitle);
    gameTitleScale = GameTitle->GetTransform().LocalScale();
    tapToStartScale = TapToStart->GetTransform().LocalScale();
    settingsBtnPosition = AnchoredPosition(*SettingBtn);
    gemsPanelPosition = AnchoredPosition(*GemsPanel);
}

void MainScreen::OnEnable() {
    GemsCounter->text = std::to_string(dataService->Data().money());
    ShowAnimation();
}

void MainScreen::ShowAnimation(CloseCallback callback) {
    isLock = true;
    mainScreenSequence.Kill(true);
    // Puts back whatever a cut-short run left half moved or half scaled, so offsets can't pile up
    // from one show to the next.
    SetAnchoredPosition(*GameTitle, gameTitlePosition);
    GameTitle->GetTransform().SetLocalScale(gameTitleScale);
    TapToStart->GetTransform().SetLocalScale(tapToStartScale);
    SetAnchoredPosition(*SettingBtn, settingsBtnPosition);
    SetAnchoredPosition(*GemsPanel, gemsPanelPosition);

    // Bound to the screen: hiding it finishes the show animation at once.
    auto seq = GetWorld().Get<engine::Tweens>().CreateSequence().BindTo(*this, engine::OnOwnerGone::Complete);
    // With the default animDuration of 0.5 the title zoom lasts 0.75 and the rest 0.5. All start
    // at 0, so the title zoom decides when the lock ends.
    seq.Insert(0, UIEffector::ZoomInElement(*GameTitle, animDuration * 1.5f, gameTitleScale, Ease::OutBack));
    seq.Insert(0, UIEffector::SlideInDownElement(*GameTitle, 800, animDuration, Ease::OutBack));
    seq.Insert(0, UIEffector::ZoomInElement(*TapToStart, animDuration, tapToStartScale, Ease::OutBack));
    seq.Insert(0, UIEffector::SlideInLeftElement(*GemsPanel, 300, animDuration, Ease::OutBack));
    seq.Insert(0, UIEffector::SlideInRightElement(*SettingBtn, 300, animDuration, Ease::OutBack));
    // The lock opens before the callback runs, so the callback already finds IsLock() false.
    seq.OnComplete([this, callback] {
        isLock = false;
        if (callback) callback();
    });
    mainScreenSequence = seq;
}

void MainScreen::OnClickStartPlay() {
    // isLock drops taps rather than queuing them; the player has to tap again.
    if (isLock) return;
    GetWorld().Get<::Game::GameEvents>().playAsked.Invoke();
}

void MainScreen::OnClickSetting() {
    if (isLock) return;
    uiService->ShowSettingsScreen();
    audioService->PlayButtonClick();
}

}  // namespace UI::Screens

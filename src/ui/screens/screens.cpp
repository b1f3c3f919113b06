// The five screens' show animations and click handlers.

#include <algorithm>
#include <string>

#include "engine/assets/type_registry.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "flow/states/game_play_state.h"
#include "flow/states/game_state_machine.h"
#include "flow/states/reset_state.h"
#include "game/level.h"
#include "services/audio/audio_service.h"
#include "services/data/data_service.h"
#include "services/data/progress.h"
#include "services/haptic/haptic_service.h"
#include "services/i_game_factory.h"
#include "ui/elements/drag_hint.h"
#include "ui/elements/progress_bar.h"
#include "ui/screens/complete_level_screen.h"
#include "ui/screens/fail_level_screen.h"
#include "ui/screens/game_screen.h"
#include "ui/screens/main_screen.h"
#include "ui/screens/settings_screen.h"
#include "ui/ui_effector.h"
#include "ui/ui_service.h"

namespace UI::Screens {

using engine::Ease;
using Infrastructure::States::GamePlayState;
using Infrastructure::States::ResetState;

namespace {
// Screen elements are UI objects: they always carry a RectTransform.
engine::Vector2 AnchoredPosition(engine::SceneObject& o) { return o.GetRequiredComponent<engine::RectTransform>().anchoredPosition; }
void SetAnchoredPosition(engine::SceneObject& o, const engine::Vector2& p) {
    o.GetRequiredComponent<engine::RectTransform>().anchoredPosition = p;
}
}  // namespace

// ---- MainScreen

void MainScreen::Describe(engine::TypeInfo<MainScreen>& t) {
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

void MainScreen::Init(Infrastructure::States::GameStateMachine* machine, Services::UI::UIService* ui,
                      Services::Audio::AudioService* audio,
                      Services::DataService::IDataService<Infrastructure::Progress>* data) {
    stateMachine = machine;
    uiService = ui;
    audioService = audio;
    dataService = data;
}

// Has to run before a show animation has moved anything; taken later, a half-finished slide would
// be saved as the layout.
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

// Replays the entrance from the saved layout and keeps taps out until it ends. The optional
// callback runs once the sequence completes; OnEnable passes none.
void MainScreen::ShowAnimation(CloseCallback callback) {
    isLock = true;
    mainScreenSequence.Kill(true);
    // A run that was ended early may have left elements displaced or part scaled; resetting them
    // makes every show start alike.
    SetAnchoredPosition(*GameTitle, gameTitlePosition);
    GameTitle->GetTransform().SetLocalScale(gameTitleScale);
    TapToStart->GetTransform().SetLocalScale(tapToStartScale);
    SetAnchoredPosition(*SettingBtn, settingsBtnPosition);
    SetAnchoredPosition(*GemsPanel, gemsPanelPosition);

    // Bound to the screen: hiding it finishes the show animation at once.
    auto seq = GetWorld().Get<engine::Tweens>().CreateSequence().BindTo(*this, engine::OnOwnerGone::Complete);
    // All five tweens start at 0, and the title gets two of them, a zoom and a slide. Its zoom is
    // the longest at 1.5 times animDuration, so it sets how long taps stay locked. Ease::OutBack
    // overshoots slightly before settling.
    seq.Insert(0, UIEffector::ZoomInElement(*GameTitle, animDuration * 1.5f, gameTitleScale, Ease::OutBack));
    seq.Insert(0, UIEffector::SlideInDownElement(*GameTitle, 800, animDuration, Ease::OutBack));
    seq.Insert(0, UIEffector::ZoomInElement(*TapToStart, animDuration, tapToStartScale, Ease::OutBack));
    seq.Insert(0, UIEffector::SlideInLeftElement(*GemsPanel, 300, animDuration, Ease::OutBack));
    seq.Insert(0, UIEffector::SlideInRightElement(*SettingBtn, 300, animDuration, Ease::OutBack));
    // isLock is cleared first, so a callback that acts on the screen finds it unlocked.
    seq.OnComplete([this, callback] {
        isLock = false;
        if (callback) callback();
    });
    mainScreenSequence = seq;
}

void MainScreen::OnClickStartPlay() {
    // A tap during the entrance is dropped, not remembered.
    if (isLock) return;
    stateMachine->Enter<GamePlayState>();
}

void MainScreen::OnClickSetting() {
    if (isLock) return;
    uiService->ShowSettingsScreen();
    audioService->PlayButtonClick();
}

// ---- SettingsScreen

void SettingsScreen::Describe(engine::TypeInfo<SettingsScreen>& t) {
    t.Field("MuteBtn", &SettingsScreen::MuteBtn);
    t.Field("UnmuteBtn", &SettingsScreen::UnmuteBtn);
    t.Field("VibrationOffBtn", &SettingsScreen::VibrationOffBtn);
    t.Field("VibrationOnBtn", &SettingsScreen::VibrationOnBtn);
    t.Method("SoundsSwitch", &SettingsScreen::SoundsSwitch);
    t.Method("VibrationSwitch", &SettingsScreen::VibrationSwitch);
    t.Method("CloseBtnClick", &SettingsScreen::CloseBtnClick);
    t.Method("HackBtnClick", &SettingsScreen::HackBtnClick);
    t.Method("HackLevelBtnClick", &SettingsScreen::HackLevelBtnClick);
}
ENGINE_REGISTER_COMPONENT(SettingsScreen)

void SettingsScreen::Init(Services::Audio::AudioService* audio, Services::Haptic::HapticService* haptic) {
    audioService = audio;
    hapticService = haptic;
}

void SettingsScreen::OnEnable() { ShowButtons(); }

// Derives the buttons from the services' current state instead of toggling them, after switching
// all four off. With sound on and vibration off, MuteBtn and VibrationOnBtn end up active: each
// button stands for what a tap will do, not for the present state.
void SettingsScreen::ShowButtons() {
    MuteBtn->SetActive(false);
    UnmuteBtn->SetActive(false);
    VibrationOffBtn->SetActive(false);
    VibrationOnBtn->SetActive(false);
    (audioService->IsSound() ? MuteBtn : UnmuteBtn)->SetActive(true);
    (hapticService->IsHaptic() ? VibrationOffBtn : VibrationOnBtn)->SetActive(true);
}

void SettingsScreen::SoundsSwitch() {
    // The overload without an argument reads the setting, the one with a bool writes it.
    // ShowButtons has to follow the write, since it asks the service again.
    audioService->IsSound(!audioService->IsSound());
    ShowButtons();
    audioService->PlayButtonClick();
}

void SettingsScreen::VibrationSwitch() {
    hapticService->IsHaptic(!hapticService->IsHaptic());
    ShowButtons();
    audioService->PlayButtonClick();
}

void SettingsScreen::CloseBtnClick() {
    // Hides the panel by deactivating its own object; activating it again runs OnEnable, which
    // brings the buttons up to date.
    Object().SetActive(false);
    audioService->PlayButtonClick();
}

// ---- GameScreen

void GameScreen::Describe(engine::TypeInfo<GameScreen>& t) {
    t.Field("RestartBtn", &GameScreen::RestartBtn);
    t.Field("LevelTextCurrent", &GameScreen::LevelTextCurrent);
    t.Field("score", &GameScreen::score);
    t.Field("LevelText", &GameScreen::LevelText);
    t.Field("progressBar", &GameScreen::progressBar);
    t.Field("dragHint", &GameScreen::dragHint);
    t.Field("GemsPanel", &GameScreen::GemsPanel);
    t.Field("buttonsDuration", &GameScreen::buttonsDuration);
    t.Method("OnClickRestart", &GameScreen::OnClickRestart);
}
ENGINE_REGISTER_COMPONENT(GameScreen)

void GameScreen::Init(Infrastructure::States::GameStateMachine* machine, Infrastructure::IGameFactory* factory,
                      Services::DataService::IDataService<Infrastructure::Progress>* data,
                      Services::Audio::AudioService* audio) {
    stateMachine = machine;
    gameFactory = factory;
    dataService = data;
    audioService = audio;
    // progressBar is used right here, so its reference must be assigned before Init is called.
    progressBar->Init(0);
}

void GameScreen::Awake() {
    // Tall, narrow screens: make room for the notch.
    const engine::Vector2 screen = GetWorld().Get<engine::Input>().ScreenSize();
    // The first test avoids dividing by a zero height. For 1170x2532 the ratio is about 0.46 and y
    // drops by 36; for 1080x1920 it is 0.5625 and the label stays.
    if (screen.y > 0 && screen.x / screen.y < 0.54f) {
        LevelText->Object().GetRequiredComponent<engine::RectTransform>().anchoredPosition.y -= 36;
    }
}

// Needs dataService from Init. Labels are written before the animation starts, so the level text
// fades in with the right number.
void GameScreen::OnEnable() {
    SetLevel(dataService->Data().level());
    SetScore(dataService->Data().money());
    if (Elements::DragHint* hint = dragHint.Get()) hint->ShowFor(dataService->Data().level());
    LevelText->text.clear();
    ShowAnimation();
}

void GameScreen::ShowAnimation(CloseCallback callback) {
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
void GameScreen::SetScore(int value) { score->text = std::to_string(value); }
void GameScreen::SetProgress(float value) { progressBar->SetValue(value); }
void GameScreen::Reset() { RestartBtn->Object().SetActive(true); }

void GameScreen::OnClickRestart() {
    engine::Log::Info("ADSA");
    // The level is restarted before the state change, so ResetState is entered with the restart
    // already requested.
    gameFactory->Level()->Restart();
    stateMachine->Enter<ResetState>();
    audioService->PlayButtonClick();
}

// ---- CompleteLevelScreen

void CompleteLevelScreen::Describe(engine::TypeInfo<CompleteLevelScreen>& t) {
    t.Field("curtain", &CompleteLevelScreen::curtain);
    t.Field("level", &CompleteLevelScreen::level);
    t.Field("complete", &CompleteLevelScreen::complete);
    t.Field("scoreIcon", &CompleteLevelScreen::scoreIcon);
    t.Field("score", &CompleteLevelScreen::score);
    t.Field("bestTxt", &CompleteLevelScreen::bestTxt);
    t.Field("best", &CompleteLevelScreen::best);
    t.Field("button", &CompleteLevelScreen::button);
    t.Field("star1Off", &CompleteLevelScreen::star1Off);
    t.Field("star2Off", &CompleteLevelScreen::star2Off);
    t.Field("star3Off", &CompleteLevelScreen::star3Off);
    t.Field("star1On", &CompleteLevelScreen::star1On);
    t.Field("star2On", &CompleteLevelScreen::star2On);
    t.Field("star3On", &CompleteLevelScreen::star3On);
    t.Field("moneyBlock", &CompleteLevelScreen::moneyBlock);
    t.Field("money", &CompleteLevelScreen::money);
    t.Field("block", &CompleteLevelScreen::block);
    t.Field("label", &CompleteLevelScreen::label);
    t.Field("scoreTxt", &CompleteLevelScreen::scoreTxt);
    t.Method("OnClickNextLevel", &CompleteLevelScreen::OnClickNextLevel);
}
ENGINE_REGISTER_COMPONENT(CompleteLevelScreen)

void CompleteLevelScreen::Init(Infrastructure::States::GameStateMachine* machine,
                               Services::DataService::IDataService<Infrastructure::Progress>* data,
                               Services::Audio::AudioService* audio) {
    stateMachine = machine;
    dataService = data;
    audioService = audio;
}

// Ten money per star, with the star count held to 0..3: 2 stars give 20, 5 are treated as 3 and
// give 30, a negative count gives 0.
int CompleteLevelScreen::GetMoney(int s) { return std::clamp(s, 0, 3) * 10; }
// Turns money back into stars by whole tens: 20 gives 2, 29 also gives 2, and 45 is capped at 3.
// For 0 to 3 stars it undoes GetMoney exactly.
int CompleteLevelScreen::GetStars(int money) { return std::clamp(money / 10, 0, 3); }

// Sets the screen to its state before the reward is counted, then animates towards the present
// totals. stars must be set before the screen is enabled, as both the money text and the animation
// depend on it.
void CompleteLevelScreen::OnEnable() {
    const auto& progress = dataService->Data();
    // Progress is taken to point at the next level already: with level() at 5, the finished one
    // shown is 4.
    level->text = "LEVEL " + std::to_string(progress.level() - 1);
    // The reward is taken to be part of money() already. With a total of 120 and 3 stars, the
    // label starts at 90 and later counts up to 120.
    money->text = std::to_string(progress.money() - GetMoney(stars));
    score->text = "+0";
    // Earlier runs leave earned stars lit and their dark versions hidden, so both rows are reset
    // on each show.
    for (auto* on : {star1On.Get(), star2On.Get(), star3On.Get()}) on->Object().SetActive(false);
    for (auto* off : {star1Off.Get(), star2Off.Get(), star3Off.Get()}) off->Object().SetActive(true);
    EnableAnimation();
}

// Plays in two parts: everything inserted at 0 slides or zooms in together over d, then the
// appended steps follow one by one. With n stars the whole takes 4d plus n times starDuration, and
// the next button stays locked throughout.
void CompleteLevelScreen::EnableAnimation() {
    lockButton = true;
    auto& tweens = GetWorld().Get<engine::Tweens>();
    auto seq = tweens.CreateSequence().BindTo(*this, engine::OnOwnerGone::Complete);
    sequence = seq;
    const float d = animDuration;
    seq.Insert(0, UIEffector::SlideInDownElement(*curtain, 1100, d, Ease::OutBack));
    seq.Insert(0, UIEffector::ZoomInElement(level->Object(), d, Ease::OutBack));
    seq.Insert(0, UIEffector::ZoomInElement(complete->Object(), d, Ease::OutBack));
    seq.Insert(0, UIEffector::SlideInRightElement(*scoreIcon, 1000, d, Ease::OutBack));
    seq.Insert(0, UIEffector::SlideInRightElement(score->Object(), 1000, d, Ease::OutBack));
    seq.Insert(0, UIEffector::SlideInLeftElement(bestTxt->Object(), 1000, d, Ease::OutBack));
    seq.Insert(0, UIEffector::SlideInLeftElement(best->Object(), 1000, d, Ease::OutBack));
    seq.Insert(0, UIEffector::SlideInLeftElement(*moneyBlock, 1000, d, Ease::OutBack));
    seq.Insert(0, UIEffector::ZoomInElement(star1Off->Object(), d, Ease::OutBack));
    seq.Insert(0, UIEffector::ZoomInElement(star2Off->Object(), d, Ease::OutBack));
    seq.Insert(0, UIEffector::ZoomInElement(star3Off->Object(), d, Ease::OutBack));
    seq.Insert(0, UIEffector::SlideInDownElement(*block, 1200, d, Ease::OutBack));
    seq.Insert(0, UIEffector::SlideInDownElement(*label, 700, d, Ease::OutBack));
    seq.Append(AnimStars(stars, starDuration));
    const int earned = GetMoney(stars);
    const int total = dataService->Data().money();
    // Both counters start at the figures OnEnable wrote, "+0" here and the total without the
    // reward below, so neither number jumps when counting begins.
    seq.Append(UIEffector::IncrementScore(*score, 0, earned, "+{0}", d, Ease::OutQuad));
    seq.Append(UIEffector::IncrementScore(*money, total - earned, total, d, Ease::OutQuad));
    // Appended last, so the button comes in only after the reward has been counted.
    seq.Append(UIEffector::ZoomInElement(*button, d, Ease::OutBack));
    seq.OnComplete([this] { lockButton = false; });
}

// Builds one sub-sequence per earned star and chains them, so the stars light up one after
// another. With count 0 the loop adds nothing and an empty sequence is returned.
engine::Tween CompleteLevelScreen::AnimStars(int count, float duration) {
    auto& tweens = GetWorld().Get<engine::Tweens>();
    auto seq = tweens.CreateSequence();
    engine::Image* on[3] = {star1On.Get(), star2On.Get(), star3On.Get()};
    engine::Image* off[3] = {star1Off.Get(), star2Off.Get(), star3Off.Get()};
    // Keeps the index inside the three-element arrays, whatever count holds.
    const int n = std::clamp(count, 0, 3);
    for (int i = 0; i < n; ++i) {
        // Runs while the sequence is being built, not when this star's turn comes.
        on[i]->Object().SetActive(true);
        auto sub = tweens.CreateSequence();
        sub.Append(UIEffector::ZoomInElement(on[i]->Object(), duration, Ease::OutBack));
        // Inserted at 0 rather than appended, so fade and zoom of one star overlap fully.
        sub.Insert(0, UIEffector::FadeInImage(*on[i], duration, Ease::OutQuad));
        // The callback runs later, so it holds a Ref it can test instead of a raw pointer to an
        // image that may be gone by then.
        engine::Ref<engine::Image> dark(off[i]);
        sub.OnComplete([dark] {
            if (dark) dark->Object().SetActive(false);
        });
        seq.Append(sub);
    }
    return seq;
}

void CompleteLevelScreen::OnClickNextLevel() {
    // lockButton clears when the whole sequence is complete, so a tap can't cut the reward short.
    if (lockButton) return;
    audioService->PlayButtonClick();
    stateMachine->Enter<ResetState>();
}

// ---- FailLevelScreen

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

// Locks the restart button until its zoom is complete.
void FailLevelScreen::OnEnable() {
    resetButtonLock = true;
    auto seq = GetWorld().Get<engine::Tweens>().CreateSequence().BindTo(*this, engine::OnOwnerGone::Complete);
    // Scaled to zero up front, so the button isn't seen at full size before the zoom takes over.
    RestartLevelBtn->GetTransform().SetLocalScale(engine::Vector3(0));
    seq.Insert(0, UIEffector::ZoomInElement(*RestartLevelBtn, 0.3f, Ease::OutBack));
    seq.OnComplete([this] { resetButtonLock = false; });
    failLevelScreenSequence = seq;
}

void FailLevelScreen::OnClickRestartLevel() {
    if (resetButtonLock) return;
    ::Game::Level* levelComponent = GetWorld().GetScene().FindObjectOfType<::Game::Level>();
    levelComponent->Restart();
    // Locks again after an accepted tap, so a double tap restarts the level once; the next
    // OnEnable starts the cycle anew.
    resetButtonLock = true;
    audioService->PlayButtonClick();
    stateMachine->Enter<ResetState>();
}

}  // namespace UI::Screens

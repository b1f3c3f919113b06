/*
 * Switches the UI between screens by activating and deactivating the scene objects that the UI
 * manager refers to. Construction gives the screens their services and hides them, so nothing is
 * visible until a Show call. The full screens replace each other: each call hides everything and
 * then activates one, while settings and pause are laid over what is already active. One flag
 * links startup to later visits to the main screen, so a warning about unsaved progress is
 * followed by a single message once saving works.
 */
#include "ui/ui_service.h"

#include "engine/prefs/preferences.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "services/haptic/haptic_service.h"
#include "ui/elements/notice.h"
#include "ui/elements/progress_bar.h"
#include "ui/screens/complete_level_screen.h"
#include "ui/screens/fail_level_screen.h"
#include "ui/screens/game_screen.h"
#include "ui/screens/main_screen.h"
#include "ui/screens/pause_screen.h"
#include "ui/screens/settings_screen.h"
#include "ui/ui_manager.h"

namespace Services::UI {

UIService::UIService(Infrastructure::Managers::UIManager* uiManager,
                     DataService::IDataService<Infrastructure::Progress>* dataService, Audio::AudioService* audioService,
                     Haptic::HapticService* hapticService)
    : uiManager(uiManager), dataService(dataService), audioService(audioService), hapticService(hapticService) {
    InitScreens();
}

::UI::Screens::GameScreen* UIService::GameScreen() const { return uiManager->gameScreen.Get(); }
::UI::Screens::CompleteLevelScreen* UIService::CompleteLevelScreen() const {
    return uiManager->completeLevelScreen.Get();
}

::UI::Screens::PauseScreen* UIService::PauseScreen() const { return uiManager->pauseScreen.Get(); }

// The pause panel is optional, so a scene without one makes this a no-op. HideAll relies on that,
// since it calls this every time.
void UIService::ShowPauseScreen(bool shown) {
    if (auto* pause = uiManager->pauseScreen.Get()) pause->Object().SetActive(shown);
}

void UIService::InitScreens() {
    uiManager->mainScreen->Init(this, audioService, dataService);
    uiManager->gameScreen->Init(dataService, audioService);
    uiManager->settingsScreen->Init(audioService, hapticService);
    uiManager->completeLevelScreen->Init(dataService, audioService);
    uiManager->failLevelScreen->Init(dataService, audioService);
    HideAll();
    // What the terminal hears about the progress store, the player sees too.
    const std::string& notSaved = uiManager->GetWorld().Get<engine::Preferences>().NotSavedReason();
    if (auto* notice = uiManager->notice.Get()) {
        // With nothing to report the notice is hidden here, because HideAll leaves it alone.
        if (notSaved.empty()) notice->Object().SetActive(false);
        else notice->Show(notSaved);
    }
    toldNotSaved = !notSaved.empty();
}

void UIService::TellSavedAgain() {
    // The store tries its file again at each save (a level load saves): the main screen is the
    // first moment after one.
    if (!toldNotSaved || !uiManager->GetWorld().Get<engine::Preferences>().NotSavedReason().empty()) return;
    // Cleared before the message, so later visits to the main screen return early and the news
    // comes once.
    toldNotSaved = false;
    if (auto* notice = uiManager->notice.Get()) notice->Show("The save file can be used again.", "PROGRESS IS SAVED AGAIN");
}

void UIService::HideAll() {
    uiManager->mainScreen->Object().SetActive(false);
    uiManager->gameScreen->Object().SetActive(false);
    uiManager->settingsScreen->Object().SetActive(false);
    uiManager->completeLevelScreen->Object().SetActive(false);
    uiManager->failLevelScreen->Object().SetActive(false);
    ShowPauseScreen(false);
}

void UIService::ShowMainScreen() {
    // This also closes settings and the pause panel, which would otherwise stay on top.
    HideAll();
    uiManager->mainScreen->Object().SetActive(true);
    TellSavedAgain();
}

void UIService::ShowGameScreen() {
    HideAll();
    uiManager->gameScreen->Object().SetActive(true);
}

void UIService::ShowCompleteLevelScreen(std::optional<int> earnedMoney) {
    hapticService->MediumImpact();
    HideAll();
    // The stars are set while the screen is still inactive, so it already has them when it is
    // activated.
    if (earnedMoney)
        uiManager->completeLevelScreen->SetStars(::UI::Screens::CompleteLevelScreen::GetStars(*earnedMoney));
    uiManager->completeLevelScreen->Object().SetActive(true);
}

void UIService::ShowFailLevelScreen() {
    HideAll();
    uiManager->failLevelScreen->Object().SetActive(true);
}

// No HideAll here: the screen underneath stays active, and the next HideAll closes settings with
// it.
void UIService::ShowSettingsScreen() { uiManager->settingsScreen->Object().SetActive(true); }

void UIService::SetProgress(float value) { uiManager->gameScreen->SetProgress(value); }

void UIService::UpdateScore(int score) { uiManager->gameScreen->SetScore(score); }

// Only the restart button goes; the rest of the game screen stays up.
void UIService::GameWin() { uiManager->gameScreen->RestartBtn->Object().SetActive(false); }

void UIService::Reset() { uiManager->gameScreen->Reset(); }

}  // namespace Services::UI

#pragma once

// Shows and hides the five screens and feeds the in-game progress bar.

#include <optional>

#include "services/i_service.h"
#include "services/service_types.h"

namespace Infrastructure::Managers {
class UIManager;
}
namespace UI::Screens {
class GameScreen;
class CompleteLevelScreen;
class PauseScreen;
}  // namespace UI::Screens

namespace Services::UI {

class UIService : public Infrastructure::IService {
public:
    /// Stores the references, hands every screen its services, then hides them all.
    UIService(Infrastructure::Managers::UIManager* uiManager,
              DataService::IDataService<Infrastructure::Progress>* dataService, Audio::AudioService* audioService,
              Haptic::HapticService* hapticService);

    ::UI::Screens::GameScreen* GameScreen() const;
    ::UI::Screens::CompleteLevelScreen* CompleteLevelScreen() const;
    /// The pause panel, or null when the scene has none.
    ::UI::Screens::PauseScreen* PauseScreen() const;

    void HideAll();
    void ShowMainScreen();
    void ShowGameScreen();
    /// Shows the completion screen over a hidden rest. With `earnedMoney` (the money the win just
    /// added) it first lights the stars whose amount that is, so the screen counts what the player
    /// got; without, it shows the stars last set on the screen.
    void ShowCompleteLevelScreen(std::optional<int> earnedMoney = std::nullopt);
    void ShowFailLevelScreen();
    /// Shows settings over whatever is shown.
    void ShowSettingsScreen();
    /// Shows or hides the pause panel over whatever is shown.
    void ShowPauseScreen(bool shown);
    /// The in-game progress bar's value, clamped to [0, 1].
    void SetProgress(float value);
    void UpdateScore(int score);
    void GameWin();
    void Reset();

private:
    void InitScreens();
    /// Tells the player, once, that progress is saved again after the store could not be used.
    void TellSavedAgain();

    Infrastructure::Managers::UIManager* const uiManager;
    DataService::IDataService<Infrastructure::Progress>* const dataService;
    Audio::AudioService* const audioService;
    Haptic::HapticService* const hapticService;
    bool toldNotSaved = false;  // the notice said progress would not be saved
};

}  // namespace Services::UI

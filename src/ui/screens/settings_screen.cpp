/*
 * Runs the sound and vibration switches of the settings panel. The two services hold the settings;
 * the screen keeps no copy and sets its buttons from them when enabled and after each switch. Init
 * must therefore supply both services before the object is enabled.
 */
#include "ui/screens/settings_screen.h"

#include "engine/scene/type_registry.h"
#include "services/audio/audio_service.h"
#include "services/haptic/haptic_service.h"

namespace UI::Screens {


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

// Clears all four first, so exactly one button of each pair is left on, whichever was showing
// before.
void SettingsScreen::ShowButtons() {
    MuteBtn->SetActive(false);
    UnmuteBtn->SetActive(false);
    VibrationOffBtn->SetActive(false);
    VibrationOnBtn->SetActive(false);
    (audioService->IsSound() ? MuteBtn : UnmuteBtn)->SetActive(true);
    (hapticService->IsHaptic() ? VibrationOffBtn : VibrationOnBtn)->SetActive(true);
}

void SettingsScreen::SoundsSwitch() {
    // IsSound() reads the setting and IsSound(bool) writes it, so on becomes off and the reverse.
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
    // Only deactivates the object; the next activation refreshes the buttons through OnEnable.
    Object().SetActive(false);
    audioService->PlayButtonClick();
}

}  // namespace UI::Screens

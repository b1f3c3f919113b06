#pragma once

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "services/service_types.h"

namespace engine {
template <class T> class TypeInfo;
class SceneObject;
}  // namespace engine

namespace UI::Screens {

/// Lies over the main screen with the sound and vibration switches.
class SettingsScreen : public engine::Behaviour {
public:
    engine::Ref<engine::SceneObject> MuteBtn;          // shown while sound is on
    engine::Ref<engine::SceneObject> UnmuteBtn;        // shown while sound is off
    engine::Ref<engine::SceneObject> VibrationOffBtn;  // shown while vibration is on
    engine::Ref<engine::SceneObject> VibrationOnBtn;   // shown while vibration is off

    void Init(Services::Audio::AudioService* audioService, Services::Haptic::HapticService* hapticService);
    void SoundsSwitch();
    void VibrationSwitch();
    void CloseBtnClick();
    void HackBtnClick() {}
    void HackLevelBtnClick(int) {}
    void Reset() {}

    void OnEnable() override;

    static void Describe(engine::TypeInfo<SettingsScreen>& t);

private:
    void ShowButtons();
    Services::Audio::AudioService* audioService = nullptr;
    Services::Haptic::HapticService* hapticService = nullptr;
};

}  // namespace UI::Screens

/*
 * Declares the start screen: scene references filled from outside, services handed over by Init,
 * and the resting layout that the show animation returns to. isLock ties the parts together, being
 * raised when the animation starts and read by the click handlers and IsLock().
 */
#pragma once

#include <functional>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/tween/tween.h"
#include "services/service_types.h"

namespace engine {
template <class T> class TypeInfo;
class SceneObject;
class Text;
}  // namespace engine

namespace UI::Screens {

/// The screen that waits for the tap that starts a level.
class MainScreen : public engine::Behaviour {
public:
    using CloseCallback = std::function<void()>;

    // Base length of the show tweens; the title's zoom takes 1.5 times this.
    float animDuration = 0.5f;
    engine::Ref<engine::SceneObject> GameTitle;
    engine::Ref<engine::SceneObject> TapToStart;
    engine::Ref<engine::SceneObject> SettingBtn;
    engine::Ref<engine::SceneObject> GemsPanel;
    engine::Ref<engine::Text> GemsCounter;

    // Call before the screen is first enabled, since OnEnable already reads the money from
    // dataService.
    void Init(Services::UI::UIService* uiService,
              Services::Audio::AudioService* audioService,
              Services::DataService::IDataService<Infrastructure::Progress>* dataService);
    void OnClickStartPlay();
    void OnClickSetting();
    void Reset() {}
    bool IsLock() const { return isLock; }

    void Awake() override;
    void OnEnable() override;

    static void Describe(engine::TypeInfo<MainScreen>& t);

private:
    void ShowAnimation(CloseCallback callback = nullptr);

    Services::UI::UIService* uiService = nullptr;
    Services::Audio::AudioService* audioService = nullptr;
    Services::DataService::IDataService<Infrastructure::Progress>* dataService = nullptr;
    bool isLock = false;
    // Taken from the scene in Awake; these defaults hold only until then.
    engine::Vector2 gameTitlePosition{0, 0};
    engine::Vector3 gameTitleScale{1, 1, 1};
    engine::Vector3 tapToStartScale{1, 1, 1};
    engine::Vector2 settingsBtnPosition{0, 0};
    engine::Vector2 gemsPanelPosition{0, 0};
    engine::Tween mainScreenSequence;
};

}  // namespace UI::Screens

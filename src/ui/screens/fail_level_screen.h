#pragma once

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

/// The level-failed panel with its restart button.
class FailLevelScreen : public engine::Behaviour {
public:
    engine::Ref<engine::SceneObject> RestartLevelBtn;
    engine::Ref<engine::SceneObject> FailLevelBG;    // laid out; not driven by code
    engine::Ref<engine::SceneObject> FailLevelText;  // laid out; not driven by code
    engine::Ref<engine::Text> Score;                 // laid out; not driven by code

    void Init(Services::DataService::IDataService<Infrastructure::Progress>* dataService,
              Services::Audio::AudioService* audioService);
    void OnClickRestartLevel();
    void Reset() {}
    bool ResetButtonLock() const { return resetButtonLock; }

    void OnEnable() override;

    static void Describe(engine::TypeInfo<FailLevelScreen>& t);

private:
    Services::DataService::IDataService<Infrastructure::Progress>* dataService = nullptr;
    Services::Audio::AudioService* audioService = nullptr;
    engine::Tween failLevelScreenSequence;
    bool resetButtonLock = false;
};

}  // namespace UI::Screens

#pragma once

#include <functional>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/tween/tween.h"
#include "services/service_types.h"

namespace engine {
template <class T> class TypeInfo;
class SceneObject;
class Text;
class Button;
}  // namespace engine
namespace UI::Elements {
class DragHint;
class LevelHint;
class ProgressBar;
}

namespace UI::Screens {

/// The in-game screen: level number, money, progress and a restart button.
class GameScreen : public engine::Behaviour {
public:
    using CloseCallback = std::function<void()>;

    engine::Ref<engine::Button> RestartBtn;
    engine::Ref<engine::Text> LevelTextCurrent;
    engine::Ref<engine::Text> score;
    engine::Ref<engine::Text> LevelText;
    engine::Ref<Elements::ProgressBar> progressBar;
    engine::Ref<Elements::DragHint> dragHint;  // optional: the first level's drag hint
    std::vector<engine::Ref<Elements::LevelHint>> hints;  // the levels' short introductions
    engine::Ref<engine::SceneObject> GemsPanel;  // laid out; not driven by code
    float buttonsDuration = 0.3f;                // laid out; not driven by code

    void Init(Services::DataService::IDataService<Infrastructure::Progress>* dataService,
              Services::Audio::AudioService* audioService);
    void SetLevel(int value);
    void SetScore(int value);
    void SetProgress(float value);
    void OnClickRestart();
    void Reset();

    void Awake() override;
    void OnEnable() override;

    static void Describe(engine::TypeInfo<GameScreen>& t);

private:
    void ShowAnimation(CloseCallback callback = nullptr);
    Services::DataService::IDataService<Infrastructure::Progress>* dataService = nullptr;
    Services::Audio::AudioService* audioService = nullptr;
    engine::Tween gameScreenSequence;
};

}  // namespace UI::Screens

#pragma once

#include "engine/scene/type_registry.h"
#include "services/singleton_behaviour.h"

namespace UI::Screens {
class MainScreen;
class GameScreen;
class CompleteLevelScreen;
class FailLevelScreen;
class SettingsScreen;
class PauseScreen;
}  // namespace UI::Screens
namespace UI::Elements {
class Notice;
}

namespace Infrastructure::Managers {

/// Holds the five screens of the UI.
class UIManager : public SingletonBehaviour<UIManager> {
public:
    engine::Ref<UI::Screens::MainScreen> mainScreen;
    engine::Ref<UI::Screens::GameScreen> gameScreen;
    engine::Ref<UI::Screens::CompleteLevelScreen> completeLevelScreen;
    engine::Ref<UI::Screens::FailLevelScreen> failLevelScreen;
    engine::Ref<UI::Screens::SettingsScreen> settingsScreen;
    engine::Ref<UI::Screens::PauseScreen> pauseScreen;  // optional: the panel over a paused level
    engine::Ref<UI::Elements::Notice> notice;  // optional: news for the player over every screen

    void Awake() override { SingletonBehaviour<UIManager>::Awake(); }

    static void Describe(engine::TypeInfo<UIManager>& t);
};

}  // namespace Infrastructure::Managers

// Registration of the manager that holds the five screens.

#include "ui/ui_manager.h"

#include "engine/scene/type_registry.h"
#include "ui/elements/notice.h"
#include "ui/screens/complete_level_screen.h"
#include "ui/screens/fail_level_screen.h"
#include "ui/screens/game_screen.h"
#include "ui/screens/main_screen.h"
#include "ui/screens/pause_screen.h"
#include "ui/screens/settings_screen.h"

namespace Infrastructure::Managers {

// Like every scene manager it wakes before the rest of the scene, so the boot finds it registered.
constexpr int kManagerOrder = -100;

void UIManager::Describe(engine::TypeInfo<UIManager>& t) {
    t.ExecutionOrder(kManagerOrder);
    t.Field("mainScreen", &UIManager::mainScreen);
    t.Field("gameScreen", &UIManager::gameScreen);
    t.Field("completeLevelScreen", &UIManager::completeLevelScreen);
    t.Field("failLevelScreen", &UIManager::failLevelScreen);
    t.Field("settingsScreen", &UIManager::settingsScreen);
    t.Field("pauseScreen", &UIManager::pauseScreen);
    t.Field("notice", &UIManager::notice);
}
ENGINE_REGISTER_COMPONENT(UIManager)

}  // namespace Infrastructure::Managers

#include "app/autoplay.h"

#include "app/game_access.h"
#include "engine/input/input.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/rect_transform.h"
#include "flow/game.h"
#include "flow/states/game_fail_state.h"
#include "flow/states/game_idle_state.h"
#include "flow/states/game_play_state.h"
#include "flow/states/game_state_machine.h"
#include "flow/states/game_win_state.h"
#include "ui/screens/complete_level_screen.h"
#include "ui/screens/fail_level_screen.h"
#include "ui/screens/main_screen.h"

namespace app {

namespace {
// Taps the middle of a UI element, as drawn, when it is shown.
bool TapOn(engine::World& world, engine::SceneObject* element) {
    if (!element || !element->ActiveInHierarchy()) return false;
    auto* rt = element->GetComponent<engine::RectTransform>();
    if (!rt) return false;
    world.Get<engine::Input>().Script().Tap(engine::ApplyAffine(rt->LocalToScreen(), rt->LocalRect().Center()));
    return true;
}

engine::SceneObject* Child(engine::Component* screen, const char* path) {
    if (!screen) return nullptr;
    engine::Transform* t = screen->GetTransform().Find(path);
    return t ? &t->Object() : nullptr;
}
}  // namespace

void AutoPlayer::BeforeFrame(engine::World& world) {
    watch_.AfterFrame(world);  // what the last frame ended with
    TapButtons(world);
}

void AutoPlayer::TapButtons(engine::World& world) {
    Infrastructure::Game* game = FindGame(world);
    if (!game) return;
    auto& machine = *game->StateMachine;
    const double now = world.GetTime().unscaledTime;
    if (!world.Get<engine::Input>().ScriptIdle() || now < nextTapAt_) return;
    if (machine.IsIn<Infrastructure::States::GameIdleState>()) {
        auto* main = world.GetScene().FindObjectOfType<UI::Screens::MainScreen>();
        if (main && !main->IsLock() && TapOn(world, Child(main, "StartArea"))) nextTapAt_ = now + 0.5;
    } else if (machine.IsIn<Infrastructure::States::GameWinState>()) {
        auto* done = world.GetScene().FindObjectOfType<UI::Screens::CompleteLevelScreen>();
        if (done && !done->LockButton() && TapOn(world, done->button.Get())) nextTapAt_ = now + 0.5;
    } else if (machine.IsIn<Infrastructure::States::GameFailState>()) {
        auto* fail = world.GetScene().FindObjectOfType<UI::Screens::FailLevelScreen>();
        if (fail && !fail->ResetButtonLock() && TapOn(world, fail->RestartLevelBtn.Get())) nextTapAt_ = now + 0.5;
    }
}

}  // namespace app

#include "app/autoplay.h"

#include "engine/input/input.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/rect_transform.h"
#include "flow/game.h"
#include "flow/game_factory.h"
#include "flow/states/game_fail_state.h"
#include "flow/states/game_idle_state.h"
#include "flow/states/game_play_state.h"
#include "flow/states/game_win_state.h"
#include "game/level.h"
#include "services/data/data_service.h"
#include "services/data/progress.h"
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
    auto* boot = world.GetScene().FindObjectOfType<Infrastructure::GameBoot>(true);
    if (!boot || !boot->GetGame()) return;
    Infrastructure::Game& game = *boot->GetGame();
    auto& machine = *game.StateMachine;
    auto* factory = game.Services().Single<Infrastructure::IGameFactory>();
    auto* data = game.Services().Single<Services::DataService::IDataService<Infrastructure::Progress>>();
    const double now = world.GetTime().unscaledTime;
    if (!world.Get<engine::Input>().ScriptIdle() || now < nextTapAt_) return;

    Game::Level* level = factory->Level();
    if (machine.IsIn<Infrastructure::States::GamePlayState>() && level && !reported_ &&
        level->State() != Game::Level::GameState::Play) {
        const bool won = level->State() == Game::Level::GameState::Win;
        std::fprintf(out_, "level %d: %s in %.1f s\n", playingLevel_, won ? "win" : "fail", now - startedAt_);
        std::fflush(out_);
        reported_ = true;
        ++finished_;
        return;
    }
    if (machine.IsIn<Infrastructure::States::GameIdleState>()) {
        auto* main = world.GetScene().FindObjectOfType<UI::Screens::MainScreen>();
        if (main && !main->IsLock() && TapOn(world, Child(main, "StartArea"))) {
            playingLevel_ = data->Data().level();
            startedAt_ = now;
            reported_ = false;
            nextTapAt_ = now + 0.5;
        }
    } else if (machine.IsIn<Infrastructure::States::GameWinState>()) {
        auto* done = world.GetScene().FindObjectOfType<UI::Screens::CompleteLevelScreen>();
        if (done && !done->LockButton() && TapOn(world, done->button.Get())) nextTapAt_ = now + 0.5;
    } else if (machine.IsIn<Infrastructure::States::GameFailState>()) {
        auto* fail = world.GetScene().FindObjectOfType<UI::Screens::FailLevelScreen>();
        if (fail && !fail->ResetButtonLock() && TapOn(world, fail->RestartLevelBtn.Get())) nextTapAt_ = now + 0.5;
    }
}

}  // namespace app

/*
 * Turns lost focus and the Escape or Back key into a pause while the machine is in GamePlayState,
 * and a back key elsewhere into a quit request where kBackQuits allows it. Update polls the input
 * and calls Pause and Resume, which keep paused_, the world's paused flag and the pause screen in
 * step; the screen's onResume event reaches Resume too. The constructor claims the back keys and
 * subscribes, and the destructor undoes both.
 */
#include "flow/pause_control.h"

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/scene/world.h"
#include "flow/states/game_play_state.h"
#include "flow/states/game_state_machine.h"
#include "ui/screens/pause_screen.h"
#include "ui/ui_service.h"

namespace Infrastructure {

namespace {
// A page is closed by the browser: there Escape and Back only pause.
#ifdef __EMSCRIPTEN__
constexpr bool kBackQuits = false;
#else
constexpr bool kBackQuits = true;
#endif
}  // namespace

PauseControl::PauseControl(engine::World& world, States::GameStateMachine& machine, Services::UI::UIService& ui)
    : world_(world), machine_(machine), ui_(ui) {
    world_.Get<engine::Input>().ClaimBackKeys(true);
    if (auto* panel = ui_.PauseScreen()) {
        resumeToken_ = panel->onResume.Subscribe([this] { Resume(); });
    } else {
        engine::Log::Warning("The scene's UIManager has no pauseScreen: a pause shows no panel, and a tap resumes");
    }
}

PauseControl::~PauseControl() {
    if (auto* panel = ui_.PauseScreen()) panel->onResume.Unsubscribe(resumeToken_);
    if (auto* input = world_.Find<engine::Input>()) input->ClaimBackKeys(false);
    // Time is given back only if this object stopped it, so a pause set elsewhere is left alone.
    if (paused_) world_.GetTime().paused = false;
}

void PauseControl::Update() {
    engine::Input& input = world_.Get<engine::Input>();
    const bool back = input.GetKeyDown(engine::Key::Escape) || input.GetKeyDown(engine::Key::Back);
    const bool playing = machine_.IsIn<States::GamePlayState>();
    // Comes before the paused_ test, so a back key in this same frame is handled as unpaused and
    // can request a quit.
    if (paused_ && !playing) Resume();  // the level ended under the pause (a restart, a quit)
    if (paused_) {
        if (back && kBackQuits) {
            world_.RequestQuit();
        } else if (!ui_.PauseScreen() && input.PointerPressed()) {
            Resume();  // no panel to tap: any tap resumes
        }
        // Without this return, a tap that resumes in a frame where the focus is lost would pause
        // again at once.
        return;
    }
    if (playing && (back || input.FocusLost())) {
        Pause();
    } else if (back && kBackQuits) {
        world_.RequestQuit();
    }
}

void PauseControl::Pause() {
    if (paused_ || !machine_.IsIn<States::GamePlayState>()) return;
    paused_ = true;
    world_.GetTime().paused = true;
    ui_.ShowPauseScreen(true);
}

void PauseControl::Resume() {
    if (!paused_) return;
    paused_ = false;
    world_.GetTime().paused = false;
    ui_.ShowPauseScreen(false);
}

}  // namespace Infrastructure

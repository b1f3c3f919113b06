#pragma once
// The pause of a level in play: the window losing the focus, Escape or a phone's Back pause it
// under the pause panel, and a tap on the panel resumes it. Escape or Back anywhere else (the
// pause panel too) quits the game.

#include "engine/core/event.h"

namespace engine {
class World;
}
namespace Services::UI {
class UIService;
}

namespace Infrastructure {

namespace States {
class GameStateMachine;
}

class PauseControl {
public:
    /// Claims Escape and Back from the window and listens to the pause panel's tap. The world,
    /// the machine and the UI service outlive it.
    PauseControl(engine::World& world, States::GameStateMachine& machine, Services::UI::UIService& ui);
    ~PauseControl();
    PauseControl(const PauseControl&) = delete;
    PauseControl& operator=(const PauseControl&) = delete;

    /// Once a frame, after the frame's input: acts on the focus and the keys of this frame.
    void Update();
    /// Stops the level where it is (scaled time stands still) and shows the panel. Only in play.
    void Pause();
    /// Hides the panel and lets the level go on from where it stood.
    void Resume();
    bool Paused() const { return paused_; }

private:
    engine::World& world_;
    States::GameStateMachine& machine_;
    Services::UI::UIService& ui_;
    engine::Event<>::Token resumeToken_ = 0;
    bool paused_ = false;
};

}  // namespace Infrastructure

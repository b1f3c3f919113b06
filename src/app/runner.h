#pragma once
// Running the game: headless (fixed frame time, deterministic) or in a window.

#include <memory>

#include "app/options.h"

namespace engine {
class World;
}

namespace app {

/// The game in its window, one frame per call of Frame(): the desktop's loop (Run) and a
/// browser's main loop drive the same function.
class WindowedGame {
public:
    /// Opens the window, boots the game and loads its scene. Null when it cannot, with the reason
    /// printed and the exit code in `exitCode`. `allowOffscreen` accepts SDL's offscreen driver
    /// without a screenshot to take (benchmarks).
    static std::unique_ptr<WindowedGame> Open(const Options& options, int& exitCode, bool allowOffscreen = false);
    ~WindowedGame();
    WindowedGame(const WindowedGame&) = delete;
    WindowedGame& operator=(const WindowedGame&) = delete;

    /// One frame: the window's events, the game's frame, its drawing and the swap (no frame while
    /// the window is hidden). Never sleeps. False once the run is over (a quit, a
    /// replay played out, the screenshot written): call Finish() then, and Frame() no more.
    bool Frame();
    /// When the next frame is due, in Platform::Now() seconds: the game's frame rate in play, a
    /// low one on a screen nobody has touched for a while, ending a refresh early when the swap
    /// waits for the display.
    double NextFrameDue() const;
    /// True when the frames come at the idle rate.
    bool Idle() const;
    /// The desktop's wait between frames: sleeps until NextFrameDue() (no busy wait), or until
    /// a window event while there is nothing to draw.
    void WaitForNextFrame();
    /// Ends the run (the record written, a replay checked) and returns the process exit code.
    int Finish();
    /// The game's world (benchmarks and tests look into it).
    engine::World& World();

private:
    WindowedGame();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

/// Runs the game as the options say and returns the process exit code.
int Run(const Options& options);
/// The data directory the options select ($XDG_DATA_HOME/springfist by default).
std::string DataDir(const Options& options);

}  // namespace app

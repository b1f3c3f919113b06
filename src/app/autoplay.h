#pragma once
// The automatic player: plays the game through the screens' buttons with scripted taps, as a
// person would, and reports each finished level.

#include <cstdio>
#include <string>

namespace engine {
class World;
}

namespace app {

class AutoPlayer {
public:
    /// Lines go to `out` ("level 3: win in 14.2 s").
    explicit AutoPlayer(std::FILE* out = stdout) : out_(out) {}
    /// Looks at the game before a frame and schedules the taps the next frames need.
    void BeforeFrame(engine::World& world);
    int LevelsFinished() const { return finished_; }

private:
    std::FILE* out_;
    int finished_ = 0;
    int playingLevel_ = 0;
    double startedAt_ = -1;
    bool reported_ = false;
    double nextTapAt_ = 0;  // game seconds; taps wait for the screens' animations
};

}  // namespace app

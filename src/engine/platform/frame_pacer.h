#pragma once
// The windowed loop's clock: how long each frame lasts for the game, when the next one may start,
// and standing still while the window is out of focus. Plain arithmetic on times the caller
// reads, so that it runs the same in tests.

#include <optional>

namespace engine {

class FramePacer {
public:
    /// Longest frame the game is given, in seconds: after a stall the game steps this much, not
    /// the whole stall.
    static constexpr double kMaxFrame = 0.1;

    /// Starts the clock at `now` (seconds).
    explicit FramePacer(double now) : last_(now) {}

    /// The length of the frame starting at `now`, or nothing while unfocused (no frame runs and
    /// no time passes; the time out of focus never reaches the game).
    std::optional<float> BeginFrame(double now, bool focused);
    /// When the frame that began last should end to hold `targetFrameRate` frames per second
    /// (60 when it is not positive).
    double FrameDeadline(int targetFrameRate) const;

private:
    double last_;           // start of the last frame (or the moment focus came back)
    bool wasFocused_ = true;
};

}  // namespace engine

#pragma once
// The windowed loop's clock: how long each frame lasts for the game, when the next one is due,
// a low frame rate for screens where nothing needs more, and standing still while the window is
// hidden. Plain arithmetic on times the caller reads, so that it runs the same in tests.

#include <optional>

namespace engine {

class FramePacer {
public:
    /// Longest frame the game is given, in seconds: after a stall the game steps this much, not
    /// the whole stall.
    static constexpr double kMaxFrame = 0.1;
    /// Frames per second of a still screen (a menu or a pause nobody has touched for a while):
    /// enough for its slow idle animations, and under a third of a core where a software
    /// rasteriser draws the frames. The first touch brings the full rate back at once.
    static constexpr int kIdleFrameRate = 6;
    /// Seconds of the full frame rate after anything a person does or a new screen.
    static constexpr double kWakeSeconds = 2.0;

    /// Starts the clock at `now` (seconds). `vsyncRate` is the display's rate when the swap waits
    /// for it (0: it does not): the sleep then ends one refresh early, and the swap's own wait
    /// ends the frame on the display's beat.
    explicit FramePacer(double now, int vsyncRate = 0)
        : last_(now), beat_(now), wokeAt_(now), vsyncRate_(vsyncRate) {}

    /// The length of the frame starting at `now`, or nothing while `running` is false (the
    /// window is hidden: no frame runs and no time passes; that time never reaches the game).
    std::optional<float> BeginFrame(double now, bool running);
    /// Something a person does or sees happened at `now` (input, another screen): frames come
    /// at the full rate for the next kWakeSeconds.
    void Wake(double now) { wokeAt_ = now; }
    /// True when the next frame comes at kIdleFrameRate: the game shows a `still` screen and
    /// nothing has woken the pacer for kWakeSeconds.
    bool Idle(bool still) const { return still && last_ - wokeAt_ >= kWakeSeconds; }
    /// When the frame that began last should end to hold `targetFrameRate` frames per second
    /// (60 when it is not positive), or kIdleFrameRate when Idle(still). The deadlines keep to
    /// one beat: a frame that began a little after its deadline (a sleep wakes a little late)
    /// does not push the next one back, so the rate holds; one that began over half a frame late
    /// starts a new beat from its own start.
    double FrameDeadline(int targetFrameRate, bool still = false) const;
    /// False once the frames showed that a swap said to wait for the display does not (some
    /// drivers accept the setting and ignore it): the sleep then paces the frames alone.
    bool SwapWaits() const { return swapWaits_; }

private:
    double last_;             // start of the last frame (or the moment the window came back)
    double beat_;             // when the last frame was due: last_, or its deadline if it began a little late
    mutable double due_ = -1e300;  // the deadline given last, and the frame length it was given for
    mutable double period_ = 0;
    double interval_ = 0;     // from the frame before it to the last one
    double wokeAt_;
    bool wasRunning_ = true;
    bool swapWaits_ = true;
    int shortFrames_ = 0;     // frames in a row shorter than a waiting swap allows
    int vsyncRate_;
};

}  // namespace engine

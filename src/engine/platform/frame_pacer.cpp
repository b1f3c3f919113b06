#include "engine/platform/frame_pacer.h"

#include <algorithm>

namespace engine {

std::optional<float> FramePacer::BeginFrame(double now, bool running) {
    if (!running) {
        wasRunning_ = false;
        return std::nullopt;
    }
    if (!wasRunning_) {
        // Back: the first frame is as if the window had not been away.
        wasRunning_ = true;
        last_ = beat_ = now;
        return 0.0f;
    }
    interval_ = now - last_;
    // A swap that waits for a display of vsyncRate_ frames per second cannot end frames much
    // closer together than one refresh; a run of such frames means it does not wait.
    if (swapWaits_ && vsyncRate_ > 0) {
        shortFrames_ = interval_ < 0.75 / double(vsyncRate_) ? shortFrames_ + 1 : 0;
        if (shortFrames_ >= 30) swapWaits_ = false;
    }
    const double dt = std::clamp(interval_, 0.0, kMaxFrame);
    last_ = now;
    beat_ = now >= due_ && now - due_ < 0.5 * period_ ? due_ : now;
    return float(dt);
}

double FramePacer::FrameDeadline(int targetFrameRate, bool still) const {
    const int rate = Idle(still) ? kIdleFrameRate : (targetFrameRate > 0 ? targetFrameRate : 60);
    period_ = 1.0 / double(rate);
    due_ = beat_ + period_;
    double deadline = due_;
    if (vsyncRate_ > 0 && swapWaits_) deadline -= 1.0 / double(vsyncRate_);
    return deadline;
}

}  // namespace engine

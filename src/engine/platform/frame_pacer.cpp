#include "engine/platform/frame_pacer.h"

#include <algorithm>

namespace engine {

std::optional<float> FramePacer::BeginFrame(double now, bool focused) {
    if (!focused) {
        wasFocused_ = false;
        return std::nullopt;
    }
    if (!wasFocused_) {
        // Back in focus: the first frame is as if the pause had not happened.
        wasFocused_ = true;
        last_ = now;
        return 0.0f;
    }
    const double dt = std::clamp(now - last_, 0.0, kMaxFrame);
    last_ = now;
    return float(dt);
}

double FramePacer::FrameDeadline(int targetFrameRate) const {
    return last_ + 1.0 / double(targetFrameRate > 0 ? targetFrameRate : 60);
}

}  // namespace engine

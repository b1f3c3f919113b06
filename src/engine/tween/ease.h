#pragma once
// Ease curves: how a tween's progress in time maps to progress in value.

#include <optional>
#include <string_view>

namespace engine {

/// Named ease curves. Each family has an In (slow start), Out (slow end) and InOut form. Back and
/// Elastic overshoot: their value leaves [0, 1] on the way.
enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

/// The ease of a tween that sets none.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

/// Value of `ease` at progress `t` in [0, 1] (clamped). Exactly 0 at t = 0 and 1 at t = 1.
float Evaluate(Ease ease, float t);

/// The ease named `name` ("Linear", "OutQuad", "InOutBack"...), or nothing for an unknown name.
std::optional<Ease> EaseFromName(std::string_view name);
/// The name of `ease`, as `EaseFromName` reads it.
const char* EaseName(Ease ease);

}  // namespace engine

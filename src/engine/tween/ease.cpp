/*
 * Turns a tween's progress into eased progress and translates eases to and from their names.
 * Evaluate settles both ends first, then picks one formula per ease, sharing helpers for the power
 * and bounce families. One table of names serves both lookups and the registration that lets
 * templates name an ease. The curves keep no state, so the same input gives the same output.
 */
#include "engine/tween/ease.h"

#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/type_registry.h"

namespace engine {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBack = 1.70158f;          // overshoot of the back family (about 10%)
// Each InOutBack half is scaled by 1/2, which would halve the overshoot too; the larger constant
// brings it back to about 10%.
constexpr float kBackInOut = kBack * 1.525f;

// Four parabolas of the same steepness, each meeting the next at height 1. The second is centred
// on 1.5 / d and dips to 0.75; at its edges, 0.5 / d away, it adds 0.25 and is back at 1.
float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// The In form of a power curve, and its Out and InOut mirrors.
float PowIn(float t, int n) { return std::pow(t, float(n)); }
float PowOut(float t, int n) { return 1 - std::pow(1 - t, float(n)); }
float PowInOut(float t, int n) {
    // The factor makes the halves meet at 0.5: for n = 2, 2 * 0.25 on the left and 1 - 1 / 2 on
    // the right.
    return t < 0.5f ? std::pow(2.0f, float(n - 1)) * std::pow(t, float(n)) : 1 - std::pow(-2 * t + 2, float(n)) / 2;
}

struct Named {
    const char* name;
    Ease ease;
};
// An ease left out of this table would still evaluate, but EaseFromName would not find it and
// EaseName would call it "Linear".
constexpr Named kNames[] = {
    {"Linear", Ease::Linear},
    {"InSine", Ease::InSine}, {"OutSine", Ease::OutSine}, {"InOutSine", Ease::InOutSine},
    {"InQuad", Ease::InQuad}, {"OutQuad", Ease::OutQuad}, {"InOutQuad", Ease::InOutQuad},
    {"InCubic", Ease::InCubic}, {"OutCubic", Ease::OutCubic}, {"InOutCubic", Ease::InOutCubic},
    {"InQuart", Ease::InQuart}, {"OutQuart", Ease::OutQuart}, {"InOutQuart", Ease::InOutQuart},
    {"InQuint", Ease::InQuint}, {"OutQuint", Ease::OutQuint}, {"InOutQuint", Ease::InOutQuint},
    {"InExpo", Ease::InExpo}, {"OutExpo", Ease::OutExpo}, {"InOutExpo", Ease::InOutExpo},
    {"InCirc", Ease::InCirc}, {"OutCirc", Ease::OutCirc}, {"InOutCirc", Ease::InOutCirc},
    {"InBack", Ease::InBack}, {"OutBack", Ease::OutBack}, {"InOutBack", Ease::InOutBack},
    {"InElastic", Ease::InElastic}, {"OutElastic", Ease::OutElastic}, {"InOutElastic", Ease::InOutElastic},
    {"InBounce", Ease::InBounce}, {"OutBounce", Ease::OutBounce}, {"InOutBounce", Ease::InOutBounce},
};

}  // namespace

// Templates name eases in fields of type Ease ("ease": "OutBack"), with the same names.
static const bool easeNamesRegistered = [] {
    // Runs during static initialization; kNames is constexpr, so it is ready by then.
    std::vector<std::pair<std::string, int>> values;
    for (const Named& n : kNames) values.emplace_back(n.name, int(n.ease));
    TypeRegistry::Instance().AddEnum(typeid(Ease), std::move(values));
    return true;
}();

float Evaluate(Ease ease, float t) {
    if (!(t > 0)) return 0;  // also NaN
    // Some formulas miss the ends: OutExpo would give 1 - 1/1024 here. Past this line t lies
    // strictly between 0 and 1, which also keeps the square roots below real.
    if (t >= 1) return 1;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine: return std::sin(t * kPi / 2);
        case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InQuad: return PowIn(t, 2);
        case Ease::OutQuad: return PowOut(t, 2);
        case Ease::InOutQuad: return PowInOut(t, 2);
        case Ease::InCubic: return PowIn(t, 3);
        case Ease::OutCubic: return PowOut(t, 3);
        case Ease::InOutCubic: return PowInOut(t, 3);
        case Ease::InQuart: return PowIn(t, 4);
        case Ease::OutQuart: return PowOut(t, 4);
        case Ease::InOutQuart: return PowInOut(t, 4);
        case Ease::InQuint: return PowIn(t, 5);
        case Ease::OutQuint: return PowOut(t, 5);
        case Ease::InOutQuint: return PowInOut(t, 5);
        case Ease::InExpo: return std::pow(2.0f, 10 * t - 10);
        case Ease::OutExpo: return 1 - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
        case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                            : (std::sqrt(1 - (-2 * t + 2) * (-2 * t + 2)) + 1) / 2;
        // Falls to about -0.1 near t = 0.42 before rising.
        case Ease::InBack: return (kBack + 1) * t * t * t - kBack * t * t;
        case Ease::OutBack: {
            const float u = t - 1;
            return 1 + (kBack + 1) * u * u * u + kBack * u * u;
        }
        case Ease::InOutBack: {
            const float s = kBackInOut;
            return t < 0.5f ? (4 * t * t * ((s + 1) * 2 * t - s)) / 2
                            : ((2 * t - 2) * (2 * t - 2) * ((s + 1) * (t * 2 - 2) + s) + 2) / 2;
        }
        case Ease::InElastic: {
            // One swing lasts 0.3 of the progress. The 10.75 shift puts the sine at -1 when t = 1,
            // so the curve arrives at 1.
            constexpr float c = 2 * kPi / 3;
            return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * c);
        }
        case Ease::OutElastic: {
            constexpr float c = 2 * kPi / 3;
            return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * c) + 1;
        }
        case Ease::InOutElastic: {
            constexpr float c = 2 * kPi / 4.5f;
            return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c)) / 2
                            : (std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c)) / 2 + 1;
        }
        case Ease::InBounce: return 1 - OutBounce(1 - t);
        case Ease::OutBounce: return OutBounce(t);
        // Each half runs a bounce at double speed and half height: t = 0.25 gives (1 - 0.765625) /
        // 2, about 0.117.
        case Ease::InOutBounce: return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
    }
    // Reached only by a value that is no enumerator, which then acts as Linear.
    return t;
}

std::optional<Ease> EaseFromName(std::string_view name) {
    for (const Named& n : kNames) {
        // The match is exact, including case.
        if (name == n.name) return n.ease;
    }
    return std::nullopt;
}

const char* EaseName(Ease ease) {
    for (const Named& n : kNames) {
        if (n.ease == ease) return n.name;
    }
    return "Linear";
}

}  // namespace engine

#pragma once

namespace engine {
template <class T> class TypeInfo;
}

namespace Game {

/// One shake: how long, how far, how many oscillations.
struct ShakeParameters {
    float shakeDuration = 0.2f;  // seconds
    float shakeStrength = 0.3f;  // world units
    int shakeVibrato = 10;       // oscillations over the whole shake

    static void Describe(engine::TypeInfo<ShakeParameters>& t);
};

}  // namespace Game

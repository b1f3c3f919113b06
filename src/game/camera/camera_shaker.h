#pragma once

#include "engine/scene/component.h"
#include "engine/tween/tween.h"
#include "game/camera/shake_parameters.h"

namespace Game {

/// Shakes its object's local position; at most one shake runs at a time.
class CameraShaker : public engine::Behaviour {
public:
    ShakeParameters punch{0.15f, 0.2f, 10};
    ShakeParameters hardPunch{0.3f, 0.45f, 12};
    ShakeParameters explosion{0.5f, 0.8f, 14};

    void ShakePunch() { Shake(punch); }
    void ShakeHardPunch() { Shake(hardPunch); }
    void ShakeExplosion() { Shake(explosion); }
    bool IsShaking() const;

    static void Describe(engine::TypeInfo<CameraShaker>& t);

private:
    void Shake(const ShakeParameters& parameters);
    engine::Tween shakeTween;
};

}  // namespace Game

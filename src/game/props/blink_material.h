#pragma once
// Makes a material blink faster and faster while an explosive prop's fuse burns.

#include <cstdint>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/tween/tween.h"

namespace engine {
template <class T> class TypeInfo;
class MeshRenderer;
}  // namespace engine

namespace Game::Props {

class ExplosionHitProp;

class BlinkMaterial : public engine::Behaviour {
public:
    engine::Ref<engine::MeshRenderer> renderer;  // whose material blinks
    int materialIndex = 0;                       // index among the renderer's materials (it has one)
    engine::Color blinkColor{1, 1, 1, 1};        // colour at a blink's peak
    float startBlinkFrequency = 2;               // blinks per second at ignition
    float endBlinkFrequency = 8;                 // blinks per second at the end of the fuse

    /// Starts blinking for `prop`'s fuse time: the period moves linearly from
    /// 1 / `startBlinkFrequency` to 1 / `endBlinkFrequency` over that time.
    void Ignition(ExplosionHitProp& prop);
    /// For template bindings to a prop's `onIgnite`: the prop on this object or its parents.
    void Ignition();
    /// One blink to `endColor` and back to the current colour over `time` seconds.
    engine::Sequence Blink(const engine::Color& endColor, float time);

    bool IsBlinking() const { return running; }
    /// Seconds of the blink period now.
    float Period() const { return period; }
    /// Number of blinks started since the last ignition.
    int BlinkCount() const { return blinks; }

    void Update() override;
    void OnDisable() override;

    static void Describe(engine::TypeInfo<BlinkMaterial>& t);

private:
    void Pass(float dt);

    bool running = false;
    bool blinking = false;
    float duration = 0;  // T: the prop's fuse time
    float elapsed = 0;
    float period = 0;
    float step = 0;
    int blinks = 0;
    bool warnedIndex = false;
    int64_t startFrame = -1;  // frame of the last ignition, whose pass already ran
    engine::Sequence blinkTween;
};

}  // namespace Game::Props

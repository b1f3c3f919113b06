/*
 * Ignition turns the prop's fuse time into a linear change of the blink period. Pass, run once by
 * Ignition and then once per frame by Update, advances the clock and starts a new blink when the
 * previous one's completion callback has cleared `blinking`. OnDisable ends the run, and only
 * another Ignition starts it again.
 */
#include "game/props/blink_material.h"

#include "engine/scene/type_registry.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_tweens.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "game/props/explosion_hit_prop.h"

namespace Game::Props {

void BlinkMaterial::Describe(engine::TypeInfo<BlinkMaterial>& t) {
    t.Field("renderer", &BlinkMaterial::renderer);
    t.Field("materialIndex", &BlinkMaterial::materialIndex);
    t.Field("blinkColor", &BlinkMaterial::blinkColor);
    t.Field("startBlinkFrequency", &BlinkMaterial::startBlinkFrequency);
    t.Field("endBlinkFrequency", &BlinkMaterial::endBlinkFrequency);
    t.Method("Ignition", static_cast<void (BlinkMaterial::*)()>(&BlinkMaterial::Ignition));
}
ENGINE_REGISTER_COMPONENT(BlinkMaterial)

void BlinkMaterial::Ignition() {
    if (ExplosionHitProp* prop = GetComponentInParent<ExplosionHitProp>()) Ignition(*prop);
}

void BlinkMaterial::Ignition(ExplosionHitProp& prop) {
    // Written as a negated comparison so that NaN is refused along with zero and negatives; both
    // values are divisors below.
    if (!(startBlinkFrequency > 0) || !(endBlinkFrequency > 0)) {
        engine::Log::Warning("{}: BlinkMaterial needs blink frequencies above zero", engine::ObjectPath(Object()));
        return;
    }
    duration = prop.timeToExplosion;
    period = 1.0f / startBlinkFrequency;
    // Change of the period per second: with the default frequencies and a 3 second fuse it is
    // (0.125 - 0.5) / 3 = -0.125. A fuse of zero gives 0 instead of a division by zero.
    step = duration > 0 ? (1.0f / endBlinkFrequency - period) / duration : 0.0f;
    elapsed = 0;
    blinking = false;
    blinks = 0;
    blinkTween = {};
    running = true;
    startFrame = GetWorld().GetTime().frameCount;
    // The first pass runs at once; the next ones from the following frame on.
    Pass(GetWorld().GetTime().deltaTime);
}

void BlinkMaterial::Update() {
    // Without the frame check, an Update later in the ignition frame would count the same
    // deltaTime twice.
    if (running && GetWorld().GetTime().frameCount != startFrame) Pass(GetWorld().GetTime().deltaTime);
}

void BlinkMaterial::Pass(float dt) {
    elapsed += dt;
    period += step * dt;
    if (elapsed >= duration && blinkTween.IsValid()) {
        // The colour stays where the last blink had taken it.
        blinkTween.Kill(false);
        running = false;
        return;
    }
    if (!blinking) {
        blinking = true;
        ++blinks;
        // The period is sampled here, so a blink under way keeps its length and only the next one
        // is shorter.
        blinkTween = Blink(blinkColor, period);
        blinkTween.OnComplete([this] { blinking = false; });
    }
}

engine::Sequence BlinkMaterial::Blink(const engine::Color& endColor, float time) {
    auto& tweens = GetWorld().Get<engine::Tweens>();
    engine::Sequence sequence = tweens.CreateSequence();
    if (!renderer || materialIndex != 0) {
        if (!warnedIndex) {
            warnedIndex = true;
            engine::Log::Warning("{}: BlinkMaterial has no material {} to blink", engine::ObjectPath(Object()),
                                 materialIndex);
        }
        // An empty blink of the same length keeps the rhythm without touching any colour.
        return sequence.AppendInterval(time).SetTarget(*this);
    }
    // Read before the tweens start, because the second half returns to this colour. With `time`
    // 0.5 the colour reaches endColor at 0.25 s and is back at 0.5 s.
    const engine::Color c0 = renderer->GetColor();
    sequence.Insert(0, engine::TweenColor(*renderer, endColor, time / 2))
        .Insert(time / 2, engine::TweenColor(*renderer, c0, time / 2))
        .SetTarget(*this);
    return sequence;
}

void BlinkMaterial::OnDisable() {
    blinkTween.Kill(false);
    running = false;
}

}  // namespace Game::Props

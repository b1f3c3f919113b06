/*
 * Emits, moves and retires the particles of one effect. Awake seeds the generator, applies the
 * preset and then the scale, and reserves the particle array; OnEnable registers the effect and
 * may start it. Play resets the emission clock and fires the burst, after which Update adds
 * particles at the steady rate, ends or restarts the cycle and steps the particles alive. Emission
 * and simulation are separate, so particles live on after playing_ turns false.
 */
#include "engine/render/particle_effect.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/project_settings.h"
#include "engine/scene/type_registry.h"
#include "engine/render/render_system.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace engine {

ENGINE_REGISTER_ENUM(ParticlePreset, {"custom", int(ParticlePreset::Custom)},
                     {"hitSpark", int(ParticlePreset::HitSpark)}, {"heavyHit", int(ParticlePreset::HeavyHit)},
                     {"explosion", int(ParticlePreset::Explosion)}, {"flame", int(ParticlePreset::Flame)},
                     {"dust", int(ParticlePreset::Dust)})
ENGINE_REGISTER_ENUM(ParticleSpace, {"world", int(ParticleSpace::World)}, {"local", int(ParticleSpace::Local)})
ENGINE_REGISTER_ENUM(ParticleShape, {"quad", int(ParticleShape::Quad)}, {"cube", int(ParticleShape::Cube)})

void ParticleEffect::Describe(TypeInfo<ParticleEffect>& t) {
    t.Field("preset", &ParticleEffect::preset);
    t.Field("playOnAwake", &ParticleEffect::playOnAwake);
    t.Field("looping", &ParticleEffect::looping);
    t.Field("duration", &ParticleEffect::duration);
    t.Field("burstCount", &ParticleEffect::burstCount);
    t.Field("emissionRate", &ParticleEffect::emissionRate);
    t.Field("lifetime", &ParticleEffect::lifetime);
    t.Field("lifetimeRandom", &ParticleEffect::lifetimeRandom);
    t.Field("startSpeed", &ParticleEffect::startSpeed);
    t.Field("speedRandom", &ParticleEffect::speedRandom);
    t.Field("spread", &ParticleEffect::spread);
    t.Field("emitRadius", &ParticleEffect::emitRadius);
    t.Field("startSize", &ParticleEffect::startSize);
    t.Field("endSize", &ParticleEffect::endSize);
    t.Field("startColor", &ParticleEffect::startColor);
    t.Field("endColor", &ParticleEffect::endColor);
    t.Field("gravity", &ParticleEffect::gravity);
    t.Field("drag", &ParticleEffect::drag);
    t.Field("simulationSpace", &ParticleEffect::simulationSpace);
    t.Field("shape", &ParticleEffect::shape);
    t.Field("maxParticles", &ParticleEffect::maxParticles);
    t.Field("scale", &ParticleEffect::scale);
    t.Field("destroyWhenFinished", &ParticleEffect::destroyWhenFinished);
    t.Method("Play", &ParticleEffect::Play);
    t.Method("Stop", &ParticleEffect::Stop);
    t.Method("Clear", &ParticleEffect::Clear);
}
ENGINE_REGISTER_COMPONENT(ParticleEffect)

void ParticleEffect::ApplyPreset(ParticlePreset p) {
    // The rows below fill this struct by position, so its field order must match theirs.
    struct Look {
        bool looping;
        int burst;
        float rate, life, speed, spread, radius, size0, size1;
        Color c0, c1;
        float gravity, drag;
        ParticleShape shape;
        int max;
    };
    Look k{};
    switch (p) {
        // Returns before the copy below, so the values set on the component stay as they are.
        case ParticlePreset::Custom: return;
        case ParticlePreset::HitSpark:
            k = {false, 14, 0, 0.35f, 7, 180, 0.05f, 0.14f, 0, {1, 0.96f, 0.6f, 1}, {1, 0.55f, 0.1f, 0}, 0.5f, 2,
                 ParticleShape::Quad, 32};
            break;
        case ParticlePreset::HeavyHit:
            k = {false, 32, 0, 0.55f, 10, 180, 0.1f, 0.24f, 0, {1, 1, 0.85f, 1}, {1, 0.35f, 0.1f, 0}, 0.6f, 2,
                 ParticleShape::Cube, 64};
            break;
        case ParticlePreset::Explosion:
            k = {false, 60, 0, 0.9f, 9, 180, 0.4f, 0.9f, 0.1f, {1, 0.85f, 0.3f, 1}, {0.35f, 0.3f, 0.3f, 0}, -0.1f,
                 2.5f, ParticleShape::Cube, 96};
            break;
        case ParticlePreset::Flame:
            k = {true, 0, 40, 0.6f, 1.8f, 18, 0.12f, 0.35f, 0.05f, {1, 0.8f, 0.2f, 1}, {1, 0.2f, 0.05f, 0}, -0.15f, 0,
                 ParticleShape::Quad, 64};
            break;
        case ParticlePreset::Dust:
            k = {false, 16, 0, 0.8f, 2, 80, 0.2f, 0.25f, 0.6f, {0.8f, 0.75f, 0.65f, 0.7f}, {0.8f, 0.75f, 0.65f, 0},
                 0.05f, 3, ParticleShape::Quad, 32};
            break;
    }
    looping = k.looping;
    duration = 1;
    burstCount = k.burst;
    emissionRate = k.rate;
    lifetime = k.life;
    lifetimeRandom = 0.3f;
    startSpeed = k.speed;
    speedRandom = 0.4f;
    spread = k.spread;
    emitRadius = k.radius;
    startSize = k.size0;
    endSize = k.size1;
    startColor = k.c0;
    endColor = k.c1;
    gravity = k.gravity;
    drag = k.drag;
    shape = k.shape;
    maxParticles = k.max;
}

void ParticleEffect::Awake() {
    // Seeds are handed out in waking order, so the same order of waking gives each effect the same
    // random sequence.
    random_.InitState(GetWorld().Get<RenderSystem>().NextParticleSeed());
    ApplyPreset(preset);
    // Must follow ApplyPreset, which overwrites these four fields. HitSpark at scale 2 starts at
    // speed 14 and size 0.28; gravity and drag are not scaled. The flag keeps the factor from
    // being applied twice.
    if (!scaled_ && scale != 1) {
        startSpeed *= scale;
        startSize *= scale;
        endSize *= scale;
        emitRadius *= scale;
        scaled_ = true;
    }
    // Clamped before the cast, since a negative count would turn into a huge size_t.
    maxParticles = std::max(0, maxParticles);
    particles_.reserve(size_t(maxParticles));
}

void ParticleEffect::OnEnable() {
    auto& rs = GetWorld().Get<RenderSystem>();
    rs.Add(rs.ParticleList(), this, registryIndex_);
    // Automatic play happens once in the effect's life; disabling and enabling it again does not
    // fire another burst.
    if (playOnAwake && !autoPlayed_) {
        autoPlayed_ = true;
        Play();
    }
}

void ParticleEffect::OnDisable() {
    auto* rs = GetWorld().Find<RenderSystem>();
    if (rs) rs->Remove(rs->ParticleList(), this, registryIndex_);
}

// Particles still alive are kept and count towards maxParticles, so a restart on a full effect
// adds none.
void ParticleEffect::Play() {
    playing_ = true;
    hasPlayed_ = true;
    emitClock_ = 0;
    emitCarry_ = 0;
    Emit(burstCount);
}

void ParticleEffect::Stop() { playing_ = false; }

void ParticleEffect::Clear() {
    playing_ = false;
    particles_.clear();
}

void ParticleEffect::Emit(int count) {
    const Transform& t = GetTransform();
    const Vector3 origin = t.Position();
    const Quaternion rot = t.Rotation();
    // A spread of 180 gives -1, so cosT below covers the whole sphere; a spread of 90 gives 0,
    // which leaves the upper half.
    const float cosSpread = std::cos(std::clamp(spread, 0.0f, 180.0f) * kDeg2Rad);
    for (int i = 0; i < count && int(particles_.size()) < maxParticles; ++i) {
        // Uniform over the spherical cap around +Y of half-angle `spread`.
        const float cosT = 1.0f + (cosSpread - 1.0f) * random_.Value();
        // Rounding can take the difference slightly below zero, where the square root would be
        // NaN.
        const float sinT = std::sqrt(std::max(0.0f, 1.0f - cosT * cosT));
        const float phi = 6.2831853f * random_.Value();
        const Vector3 dir{sinT * std::cos(phi), cosT, sinT * std::sin(phi)};
        const float speed = startSpeed * (1.0f - speedRandom * random_.Value());
        const Vector3 offset = random_.InsideUnitSphere() * emitRadius;
        Particle p{};
        // World particles take the object's rotation and position once, here. Local ones stay in
        // object space and get them in WorldPosition.
        if (simulationSpace == ParticleSpace::World) {
            p.position = origin + rot * offset;
            p.velocity = rot * dir * speed;
        } else {
            p.position = offset;
            p.velocity = dir * speed;
        }
        p.age = 0;
        // The floor keeps the divisions by lifetime in SizeOf and ColorOf away from zero.
        p.lifetime = std::max(1e-3f, lifetime * (1.0f - lifetimeRandom * random_.Value()));
        p.sizeFactor = 0.75f + 0.5f * random_.Value();
        p.spin = 360.0f * random_.Value();
        p.spinSpeed = (random_.Value() - 0.5f) * 720.0f;
        particles_.push_back(p);
    }
}

float ParticleEffect::SizeOf(const Particle& p) const {
    // The clamp is needed because the interpolation itself would run on past endSize.
    return LerpUnclamped(startSize, endSize, std::clamp(p.age / p.lifetime, 0.0f, 1.0f)) * p.sizeFactor;
}

Color ParticleEffect::ColorOf(const Particle& p) const {
    return Lerp(startColor, endColor, p.age / p.lifetime);
}

Vector3 ParticleEffect::WorldPosition(const Particle& p) const {
    if (simulationSpace == ParticleSpace::World) return p.position;
    const Transform& t = GetTransform();
    // Applies position and rotation only; the transform's scale does not affect the particles.
    return t.Position() + t.Rotation() * p.position;
}

void ParticleEffect::Update() {
    const float dt = GetWorld().GetTime().deltaTime;
    if (playing_) {
        emitClock_ += dt;
        if (emissionRate > 0) {
            // The carry keeps fractions of a particle between frames. At 40 per second and 0.02 s
            // frames, 0.8 emits none, 1.6 emits one and leaves 0.6, then 1.4 emits one and leaves
            // 0.4.
            emitCarry_ += emissionRate * dt;
            const int n = int(emitCarry_);
            emitCarry_ -= float(n);
            Emit(n);
        }
        if (emitClock_ >= duration) {
            // The remainder keeps the overshoot, so a 1 s cycle reaching 1.02 continues at 0.02.
            // However many cycles a long frame spans, it fires one burst. A zero duration must not
            // reach fmod, so it ends emission instead.
            if (looping && duration > 0) {
                emitClock_ = std::fmod(emitClock_, duration);
                Emit(burstCount);
            } else {
                playing_ = false;
            }
        }
    }

    // A negative multiplier turns gravity round, which is how the Flame and Explosion presets make
    // their particles rise.
    Vector3 g = GetWorld().Project().gravity * gravity;
    // Local velocities are in object space, so world gravity is turned into that space first.
    if (simulationSpace == ParticleSpace::Local) g = glm::inverse(GetTransform().Rotation()) * g;
    // With drag 2 and a 0.02 s frame, 0.96 of the velocity remains. The floor at zero stops a long
    // frame from reversing it.
    const float keep = std::max(0.0f, 1.0f - drag * dt);
    // Also steps the particles emitted above in this same frame.
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle fills the gap, so removal is cheap but order is not kept. The
            // index stays put because the moved particle has not been stepped yet.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity = (p.velocity + g * dt) * keep;
        p.position += p.velocity * dt;
        p.spin += p.spinSpeed * dt;
        ++i;
    }

    // Without hasPlayed_, an effect waiting for its first Play would be destroyed at once, as it
    // has no particles either.
    if (destroyWhenFinished && hasPlayed_ && !looping && !IsAlive()) GetWorld().Destroy(&Object());
}

}  // namespace engine

#pragma once
// CPU particles: bursts and steady emission of small quads or cubes that fly, fall, shrink and
// change colour over their life. Simulated in the frame update with scaled time, with or without
// a window; the renderer only draws the particles alive.

#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/scene/component.h"

namespace engine {

template <class T> class TypeInfo;

/// Ready-made looks. A preset other than Custom sets every parameter when the effect wakes;
/// `scale` and `simulationSpace` still apply on top.
enum class ParticlePreset : uint8_t { Custom, HitSpark, HeavyHit, Explosion, Flame, Dust };
/// World: particles stay where they were emitted when the object moves. Local: they move with it.
enum class ParticleSpace : uint8_t { World, Local };
enum class ParticleShape : uint8_t { Quad, Cube };

class ParticleEffect : public Behaviour {
public:
    ParticlePreset preset = ParticlePreset::Custom;
    bool playOnAwake = true;
    bool looping = false;          // emission restarts after `duration`
    float duration = 1;            // seconds of emission per cycle
    int burstCount = 10;           // particles emitted at once when playing starts (and each loop)
    float emissionRate = 0;        // particles per second while playing
    float lifetime = 1;            // seconds
    float lifetimeRandom = 0.3f;   // fraction of `lifetime` taken off at random
    float startSpeed = 4;          // world units per second
    float speedRandom = 0.4f;      // fraction of `startSpeed` taken off at random
    float spread = 180;            // half-angle in degrees of the cone around the object's +Y
    float emitRadius = 0.05f;      // particles start within this distance of the object
    float startSize = 0.25f;       // world units
    float endSize = 0;             // at the end of life
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 0};
    float gravity = 0;             // multiple of the project's gravity
    float drag = 0;                // share of the speed lost per second
    ParticleSpace simulationSpace = ParticleSpace::World;
    ParticleShape shape = ParticleShape::Quad;
    int maxParticles = 200;
    float scale = 1;               // multiplies sizes, speeds and radius (after the preset)
    bool destroyWhenFinished = false;  // destroy the object once a non-looping effect has played out

    static void Describe(TypeInfo<ParticleEffect>& t);

    struct Particle {
        Vector3 position;  // world or object space, as `simulationSpace` says
        Vector3 velocity;
        float age;
        float lifetime;
        float sizeFactor;
        float spin;        // degrees
        float spinSpeed;   // degrees per second
    };

    /// Starts (or restarts) emission: the burst now, then the rate.
    void Play();
    /// Stops emitting; particles alive finish their lives.
    void Stop();
    /// Stops and removes every particle at once.
    void Clear();
    /// True while emitting.
    bool IsPlaying() const { return playing_; }
    /// True while emitting or while particles are alive.
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    /// Emits `count` particles now (up to `maxParticles`).
    void Emit(int count);
    int ParticleCount() const { return int(particles_.size()); }
    const std::vector<Particle>& Particles() const { return particles_; }
    /// Size and colour of a particle at its current age.
    float SizeOf(const Particle& p) const;
    Color ColorOf(const Particle& p) const;
    /// A particle's world position.
    Vector3 WorldPosition(const Particle& p) const;

    /// Sets every parameter from a preset (`scale` not applied).
    void ApplyPreset(ParticlePreset p);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    friend class RenderSystem;
    std::vector<Particle> particles_;
    Random random_;
    float emitClock_ = 0;   // seconds into the current cycle
    float emitCarry_ = 0;   // fractional particles owed by the rate
    bool playing_ = false;
    bool scaled_ = false;
    bool autoPlayed_ = false;
    bool hasPlayed_ = false;  // an effect waiting for its first Play is not finished
    int registryIndex_ = -1;
};

}  // namespace engine

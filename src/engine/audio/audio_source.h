#pragma once
// An audio source: the component sounds play on. Its volume and mute apply to everything it is
// playing, including sounds already started.

#include <cstdint>

#include "engine/audio/audio_clip.h"
#include "engine/scene/component.h"

namespace engine {

template <class T> class TypeInfo;

class AudioSource : public Behaviour {
public:
    /// Plays `clip` once at volume × `volumeScale`, overlapping whatever this source plays.
    /// A muted source plays it silently. An empty clip plays nothing (warned once per source).
    void PlayOneShot(const AudioClip& clip, float volumeScale = 1);

    bool Mute() const { return mute_; }
    /// Silences (or restores) everything this source plays, now and later.
    void SetMute(bool mute);
    float Volume() const { return volume_; }
    /// Volume from 0 to 1 (clamped).
    void SetVolume(float volume);
    /// The id the audio backend knows this source by.
    uint32_t Id() const { return id_; }

    void Awake() override;
    void OnDestroy() override;

    static void Describe(TypeInfo<AudioSource>& t);

private:
    void EnsureId();
    void Apply();
    float volume_ = 1;
    bool mute_ = false;
    uint32_t id_ = 0;
    bool warnedEmpty_ = false;
};

}  // namespace engine

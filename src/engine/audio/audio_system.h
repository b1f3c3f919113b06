#pragma once
// The world's audio: one output device (SDL_mixer) or, headless and muted, a recording backend
// that plays nothing and remembers every play.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/scene/world.h"

namespace engine {

class AudioSource;

/// One play handed to a backend.
struct PlayRequest {
    const AudioClip* clip = nullptr;
    uint32_t source = 0;      // id of the playing source
    float volumeScale = 1;    // the play's own scale, 0 and up
    float sourceVolume = 1;   // the source's volume now, 0 while it is muted
    double time = 0;          // world time of the play, seconds
    int64_t frame = 0;        // world frame of the play
};

/// Where sounds go. Every play overlaps whatever is already playing.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void Play(const PlayRequest& request) = 0;
    /// Gets ready to play `clip` (a non-empty clip), so that its first play does no work a later
    /// one would not: the device decodes it, the recorder learns its name.
    virtual void Prepare(const AudioClip& /*clip*/) {}
    /// Changes the volume of everything the source is playing (0 silences it: mute).
    virtual void SetSourceVolume(uint32_t source, float volume) = 0;
    /// Stops everything the source is playing.
    virtual void StopSource(uint32_t source) = 0;
};

/// A play as the recording backend saw it.
struct AudioPlay {
    std::string_view clip;  // the clip's name (kept by the recorder for as long as it lives)
    double time = 0;    // world time, seconds
    int64_t frame = 0;
    float volume = 1;   // source volume × volume scale when it started (0 when muted)
    uint32_t source = 0;
};

/// Plays nothing; records every play and every source's volume.
class RecordingAudioBackend : public AudioBackend {
public:
    RecordingAudioBackend();
    void Play(const PlayRequest& request) override;
    void Prepare(const AudioClip& clip) override { NameOf(clip); }
    void SetSourceVolume(uint32_t source, float volume) override { volumes_[source] = volume; }
    void StopSource(uint32_t source) override { ++stops_[source]; }

    const std::vector<AudioPlay>& Plays() const { return plays_; }
    void Clear() { plays_.clear(); }
    /// The volume last set for a source (1 for a source never set).
    float SourceVolume(uint32_t source) const;
    /// How many times a source was stopped.
    int Stops(uint32_t source) const;

private:
    std::string_view NameOf(const AudioClip& clip);
    // Each clip's name once, so that recording a play copies no string. Set nodes never move.
    std::set<std::string, std::less<>> names_;
    std::vector<AudioPlay> plays_;
    std::map<uint32_t, float> volumes_;
    std::map<uint32_t, int> stops_;
};

class AudioSystem : public System {
public:
    /// Headless or muted worlds record; otherwise the sound device opens (with no device: one
    /// warning and SDL's silent dummy driver).
    explicit AudioSystem(World& world);
    ~AudioSystem() override;

    AudioBackend& Backend() { return *backend_; }
    /// The recording backend, or null when a device plays the sounds.
    RecordingAudioBackend* Recorder() { return recorder_; }
    /// Replaces the backend (tests); sources keep their ids.
    void SetBackend(std::unique_ptr<AudioBackend> backend);

    /// A new id for a source.
    uint32_t NewSourceId() { return ++lastSourceId_; }
    /// Plays `clip` for `source`; called by AudioSource.
    void Play(const AudioSource& source, const AudioClip& clip, float volumeScale);
    /// Gets the backend ready to play `clip` (see AudioBackend::Prepare); an empty clip is ignored.
    void Prepare(const AudioClip& clip);

private:
    std::unique_ptr<AudioBackend> backend_;
    RecordingAudioBackend* recorder_ = nullptr;
    uint32_t lastSourceId_ = 0;
};

/// Opens the sound device through SDL_mixer; null when not even the dummy driver opens.
std::unique_ptr<AudioBackend> OpenMixerBackend();

}  // namespace engine

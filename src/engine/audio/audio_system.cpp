/*
 * Turns a source's play into a request stamped with the world's time and frame, and hands it to
 * the one backend picked at construction. A recording backend keeps each request as a list entry
 * instead of making sound, with both volumes already multiplied together.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>

#include "engine/audio/audio_source.h"

namespace engine {

// Room for the plays of a long headless run, so that recording one while a level plays does not
// grow the list.
constexpr size_t kRecordedPlays = 4096;

RecordingAudioBackend::RecordingAudioBackend() { plays_.reserve(kRecordedPlays); }

// The returned view points into a set node, so it outlives Clear(), which empties only the plays.
// Only a name's first use allocates, and Prepare can bring that forward.
std::string_view RecordingAudioBackend::NameOf(const AudioClip& clip) {
    const std::string& name = clip.Name();
    auto it = names_.find(name);
    if (it == names_.end()) it = names_.insert(name).first;
    return *it;
}

void RecordingAudioBackend::Play(const PlayRequest& r) {
    plays_.push_back({NameOf(*r.clip), r.time, r.frame, r.sourceVolume * r.volumeScale, r.source});
}

float RecordingAudioBackend::SourceVolume(uint32_t source) const {
    auto it = volumes_.find(source);
    return it == volumes_.end() ? 1.0f : it->second;
}

int RecordingAudioBackend::Stops(uint32_t source) const {
    auto it = stops_.find(source);
    return it == stops_.end() ? 0 : it->second;
}

AudioSystem::AudioSystem(World& world) : System(world) {
    const WorldOptions& o = world.Options();
    if (!o.headless && !o.mute) backend_ = OpenMixerBackend();
    // Also reached when no device could be opened, so backend_ is never null after construction.
    if (!backend_) SetBackend(std::make_unique<RecordingAudioBackend>());
}

AudioSystem::~AudioSystem() = default;

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
    backend_ = std::move(backend);
    // Null for any other kind of backend, so Recorder() never points at the one just destroyed.
    recorder_ = dynamic_cast<RecordingAudioBackend*>(backend_.get());
}

void AudioSystem::Prepare(const AudioClip& clip) {
    if (clip) backend_->Prepare(clip);
}

void AudioSystem::Play(const AudioSource& source, const AudioClip& clip, float volumeScale) {
    PlayRequest r;
    r.clip = &clip;
    r.source = source.Id();
    // Only the lower end is clamped: -0.5 becomes 0, while 2 stays 2.
    r.volumeScale = std::max(0.0f, volumeScale);
    r.sourceVolume = source.Mute() ? 0.0f : source.Volume();
    r.time = GetWorld().GetTime().time;
    r.frame = GetWorld().GetTime().frameCount;
    backend_->Play(r);
}

}  // namespace engine

#include "engine/audio/audio_system.h"

#include <algorithm>

#include "engine/audio/audio_source.h"

namespace engine {

void RecordingAudioBackend::Play(const PlayRequest& r) {
    plays_.push_back({r.clip->Name(), r.time, r.frame, r.sourceVolume * r.volumeScale, r.source});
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
    if (!backend_) SetBackend(std::make_unique<RecordingAudioBackend>());
}

AudioSystem::~AudioSystem() = default;

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
    backend_ = std::move(backend);
    recorder_ = dynamic_cast<RecordingAudioBackend*>(backend_.get());
}

void AudioSystem::Play(const AudioSource& source, const AudioClip& clip, float volumeScale) {
    PlayRequest r;
    r.clip = &clip;
    r.source = source.Id();
    r.volumeScale = std::max(0.0f, volumeScale);
    r.sourceVolume = source.Mute() ? 0.0f : source.Volume();
    r.time = GetWorld().GetTime().time;
    r.frame = GetWorld().GetTime().frameCount;
    backend_->Play(r);
}

}  // namespace engine

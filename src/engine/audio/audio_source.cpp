/*
 * Gives each source a backend id when one is first needed and sends its volume and mute through
 * that id. Setters change the fields, then Apply pushes the result; before an id exists the fields
 * just wait, and EnsureId pushes them.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>

#include "engine/scene/type_registry.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace engine {

void AudioSource::Describe(TypeInfo<AudioSource>& t) {
    t.Field("volume", &AudioSource::volume_);
    t.Field("mute", &AudioSource::mute_);
}
ENGINE_REGISTER_COMPONENT(AudioSource)

void AudioSource::Awake() {
    // A volume set through the described field skips SetVolume, so its range is enforced here.
    volume_ = std::clamp(volume_, 0.0f, 1.0f);
    EnsureId();
}

void AudioSource::EnsureId() {
    // 0 means no id yet; NewSourceId counts up from 1.
    if (id_) return;
    id_ = GetWorld().Get<AudioSystem>().NewSourceId();
    Apply();
}

void AudioSource::OnDestroy() {
    // Teardown must not bring the audio system back to life.
    if (AudioSystem* audio = GetWorld().Find<AudioSystem>(); audio && id_) audio->Backend().StopSource(id_);
}

void AudioSource::PlayOneShot(const AudioClip& clip, float volumeScale) {
    if (!clip) {
        if (!warnedEmpty_) Log::Warning("AudioSource on {}: PlayOneShot with no clip plays nothing", Name());
        warnedEmpty_ = true;
        return;
    }
    EnsureId();  // a source on an inactive object plays before its Awake
    GetWorld().Get<AudioSystem>().Play(*this, clip, volumeScale);
}

void AudioSource::SetMute(bool mute) {
    if (mute_ == mute) return;
    mute_ = mute;
    Apply();
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    Apply();
}

// Mute sends 0 but leaves volume_ alone: at 0.5, muting sends 0 and unmuting sends 0.5 again.
void AudioSource::Apply() {
    if (!id_) return;
    GetWorld().Get<AudioSystem>().Backend().SetSourceVolume(id_, mute_ ? 0.0f : volume_);
}

}  // namespace engine

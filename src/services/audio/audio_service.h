#pragma once
// Sound effects, all played on the audio manager's one source and gated by the sound switch.

#include "engine/scene/ref.h"
#include "services/i_service.h"
#include "services/data/i_data_service.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine
namespace Infrastructure {
class Progress;
namespace Managers {
class AudioManager;
}
}  // namespace Infrastructure

namespace Services::Audio {

class AudioService : public Infrastructure::IService {
public:
    /// Takes the switch from the progress record and mutes the source to match. Both pointers
    /// must outlive the service.
    AudioService(Infrastructure::Managers::AudioManager* audioManager,
                 Services::DataService::IDataService<Infrastructure::Progress>* dataService);

    bool IsSound() const { return isSound; }
    /// Sets the switch, stores it in the progress record (which writes its key) and (un)mutes.
    void IsSound(bool value);
    /// Mutes the main source while sound is off, which also silences clips already playing.
    void ChangeState();

    /// Gets the sound device ready for every clip of the AudioManager. Play calls it as it
    /// starts, so that no clip is decoded in the middle of a level.
    void Prepare();

    void PlayButtonClick();
    void PlayHitEnemy();
    void PlayHeavyHitEnemy();
    void PlayHitProp();
    void PlayHeavyHitProp();
    void PlayIgnite();
    void PlayExplosion();

private:
    void PlayOneShot(engine::AudioSource* source, const engine::AudioClip& clip);
    void Play(engine::AudioClip Infrastructure::Managers::AudioManager::*clip);
    engine::AudioSource* MainAudio();

    const engine::Ref<Infrastructure::Managers::AudioManager> audioManager;
    Services::DataService::IDataService<Infrastructure::Progress>* const dataService;
    bool isSound;
    bool warnedNoSource = false;
};

}  // namespace Services::Audio

/*
 * Plays the game's sound effects as one-shots on the audio manager's single source. Each public
 * effect method names its clip by pointer to member; the request then goes through Play, which
 * finds the source and reads the clip, and PlayOneShot, which applies the sound switch. The switch
 * is kept in step in three places: the member here, the progress record and the source's mute
 * state.
 */
#include "services/audio/audio_service.h"

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/scene/world.h"
#include "engine/core/log.h"
#include "services/audio/audio_manager.h"
#include "services/data/progress.h"

namespace Services::Audio {

using Infrastructure::Managers::AudioManager;

// `dataService` is dereferenced here and so must not be null, while a null `audioManager` just
// leaves the service silent.
AudioService::AudioService(AudioManager* audioManager,
                           Services::DataService::IDataService<Infrastructure::Progress>* dataService)
    : audioManager(audioManager), dataService(dataService), isSound(dataService->Data().isSound()) {
    ChangeState();
}

void AudioService::IsSound(bool value) {
    // The member is set first because ChangeState derives the mute state from it.
    isSound = value;
    dataService->Data().isSound(value);
    ChangeState();
}

engine::AudioSource* AudioService::MainAudio() {
    engine::AudioSource* source = audioManager ? audioManager->MainAudio.Get() : nullptr;
    // A scene without its source is a content error; the game goes on silently rather than stop.
    if (!source && !warnedNoSource) {
        engine::Log::Error("AudioService: the AudioManager has no MainAudio source; no sound will play");
        // Limits the error to one line, although every effect and every switch change comes
        // through here.
        warnedNoSource = true;
    }
    return source;
}

void AudioService::ChangeState() {
    if (engine::AudioSource* source = MainAudio()) source->SetMute(!isSound);
}

void AudioService::Prepare() {
    AudioManager* manager = audioManager.Get();
    if (!manager) return;
    engine::AudioSystem& audio = manager->GetWorld().Get<engine::AudioSystem>();
    for (const engine::AudioClip* clip : {&manager->buttonClick, &manager->hitEnemy, &manager->heavyHitEnemy,
                                          &manager->hitProp, &manager->heavyHitProps, &manager->ignite,
                                          &manager->explosion}) {
        audio.Prepare(*clip);
    }
}

void AudioService::PlayOneShot(engine::AudioSource* source, const engine::AudioClip& clip) {
    // A clip requested while sound is off is dropped, not started muted, so switching sound on
    // later does not bring it in halfway.
    if (isSound) source->PlayOneShot(clip, 1.0f);
}

void AudioService::Play(engine::AudioClip AudioManager::*clip) {
    // A source exists only while the manager does, so the clip is read from a live manager.
    if (engine::AudioSource* source = MainAudio()) PlayOneShot(source, audioManager.Get()->*clip);
}

void AudioService::PlayButtonClick() { Play(&AudioManager::buttonClick); }
void AudioService::PlayHitEnemy() { Play(&AudioManager::hitEnemy); }
void AudioService::PlayHeavyHitEnemy() { Play(&AudioManager::heavyHitEnemy); }
void AudioService::PlayHitProp() { Play(&AudioManager::hitProp); }
void AudioService::PlayHeavyHitProp() { Play(&AudioManager::heavyHitProps); }
void AudioService::PlayIgnite() { Play(&AudioManager::ignite); }
void AudioService::PlayExplosion() { Play(&AudioManager::explosion); }

}  // namespace Services::Audio

#include "services/audio/audio_service.h"

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "flow/managers/audio_manager.h"
#include "services/data/progress.h"

namespace Services::Audio {

using Infrastructure::Managers::AudioManager;

AudioService::AudioService(AudioManager* audioManager,
                           Services::DataService::IDataService<Infrastructure::Progress>* dataService)
    : audioManager(audioManager), dataService(dataService), isSound(dataService->Data().isSound()) {
    ChangeState();
}

void AudioService::IsSound(bool value) {
    isSound = value;
    dataService->Data().isSound(value);
    ChangeState();
}

engine::AudioSource* AudioService::MainAudio() {
    engine::AudioSource* source = audioManager ? audioManager->MainAudio.Get() : nullptr;
    // A scene without its source is a content error; the game goes on silently rather than stop.
    if (!source && !warnedNoSource) {
        engine::Log::Error("AudioService: the AudioManager has no MainAudio source; no sound will play");
        warnedNoSource = true;
    }
    return source;
}

void AudioService::ChangeState() {
    if (engine::AudioSource* source = MainAudio()) source->SetMute(!isSound);
}

void AudioService::PlayOneShot(engine::AudioSource* source, const engine::AudioClip& clip) {
    if (isSound && source) source->PlayOneShot(clip, 1.0f);
}

void AudioService::PlayButtonClick() { PlayOneShot(MainAudio(), audioManager->buttonClick); }
void AudioService::PlayHitEnemy() { PlayOneShot(MainAudio(), audioManager->hitEnemy); }
void AudioService::PlayHeavyHitEnemy() { PlayOneShot(MainAudio(), audioManager->heavyHitEnemy); }
void AudioService::PlayHitProp() { PlayOneShot(MainAudio(), audioManager->hitProp); }
void AudioService::PlayHeavyHitProp() { PlayOneShot(MainAudio(), audioManager->heavyHitProps); }
void AudioService::PlayIgnite() { PlayOneShot(MainAudio(), audioManager->ignite); }
void AudioService::PlayExplosion() { PlayOneShot(MainAudio(), audioManager->explosion); }

}  // namespace Services::Audio

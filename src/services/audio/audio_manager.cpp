#include "services/audio/audio_manager.h"

#include "engine/scene/type_registry.h"

namespace Infrastructure::Managers {

void AudioManager::Describe(engine::TypeInfo<AudioManager>& t) {
    // Wakes before the rest of the scene, like the other managers, so the boot finds it.
    t.ExecutionOrder(-100);
    t.Field("MainAudio", &AudioManager::MainAudio);
    t.Field("buttonClick", &AudioManager::buttonClick);
    t.Field("hitEnemy", &AudioManager::hitEnemy);
    t.Field("heavyHitEnemy", &AudioManager::heavyHitEnemy);
    t.Field("hitProp", &AudioManager::hitProp);
    t.Field("heavyHitProps", &AudioManager::heavyHitProps);
    t.Field("ignite", &AudioManager::ignite);
    t.Field("explosion", &AudioManager::explosion);
}
ENGINE_REGISTER_COMPONENT(AudioManager)

}  // namespace Infrastructure::Managers

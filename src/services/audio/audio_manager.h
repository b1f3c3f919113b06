#pragma once
// The scene manager holding the one audio source every effect plays on, and the effect clips.

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/scene/ref.h"
#include "services/singleton_behaviour.h"

namespace engine {
template <class T> class TypeInfo;
}

namespace Infrastructure::Managers {

class AudioManager : public SingletonBehaviour<AudioManager> {
public:
    engine::Ref<engine::AudioSource> MainAudio;  // muted while sound is off
    engine::AudioClip buttonClick;
    engine::AudioClip hitEnemy;
    engine::AudioClip heavyHitEnemy;
    engine::AudioClip hitProp;
    engine::AudioClip heavyHitProps;
    engine::AudioClip ignite;
    engine::AudioClip explosion;

    static void Describe(engine::TypeInfo<AudioManager>& t);
};

}  // namespace Infrastructure::Managers

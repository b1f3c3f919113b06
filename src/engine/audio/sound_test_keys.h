#pragma once
// A listening aid for the windowed game: the number keys 1 to 9 play the clips of the list on
// the source, in list order. It does nothing without a window.

#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {

template <class T> class TypeInfo;

class SoundTestKeys : public Behaviour {
public:
    Ref<AudioSource> source;
    std::vector<AudioClip> clips;

    void Update() override;
    static void Describe(TypeInfo<SoundTestKeys>& t);

private:
    bool wasDown_[9] = {};
};

}  // namespace engine

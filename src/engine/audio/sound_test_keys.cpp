#include "engine/audio/sound_test_keys.h"

#include <SDL.h>

#include "engine/scene/type_registry.h"
#include "engine/scene/world.h"

namespace engine {

void SoundTestKeys::Describe(TypeInfo<SoundTestKeys>& t) {
    t.Field("source", &SoundTestKeys::source);
    t.Field("clips", &SoundTestKeys::clips);
}
ENGINE_REGISTER_COMPONENT(SoundTestKeys)

void SoundTestKeys::Update() {
    // Only a window has a keyboard focus; headless runs and tests never reach SDL here.
    if (GetWorld().Options().headless || !SDL_WasInit(SDL_INIT_VIDEO) || !SDL_GetKeyboardFocus()) return;
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    for (int i = 0; i < 9; ++i) {
        const bool down = keys[SDL_SCANCODE_1 + i] || keys[SDL_SCANCODE_KP_1 + i];
        if (down && !wasDown_[i] && size_t(i) < clips.size() && source) source->PlayOneShot(clips[size_t(i)]);
        wasDown_[i] = down;
    }
}

}  // namespace engine

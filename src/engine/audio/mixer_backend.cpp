// The sound device through SDL_mixer: one channel per overlapping sound, grown on demand so that
// a burst of sounds (a chain of explosions) never cuts one off.

#include <SDL.h>
#include <SDL_mixer.h>
#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"

namespace engine {
namespace {

constexpr int kFirstChannels = 64;
constexpr int kMaxChannels = 1024;

class MixerBackend : public AudioBackend {
public:
    MixerBackend() {
        channels_ = Mix_AllocateChannels(kFirstChannels);
        owners_.resize(size_t(channels_));
    }

    ~MixerBackend() override {
        Mix_HaltChannel(-1);
        for (auto& [data, chunk] : chunks_) Mix_FreeChunk(chunk.chunk);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void Play(const PlayRequest& r) override {
        Mix_Chunk* chunk = ChunkFor(*r.clip);
        if (!chunk) return;
        int channel = Mix_GroupAvailable(-1);
        if (channel < 0 && channels_ < kMaxChannels) {
            channels_ = Mix_AllocateChannels(std::min(channels_ * 2, kMaxChannels));
            owners_.resize(size_t(channels_));
            channel = Mix_GroupAvailable(-1);
        }
        if (channel < 0) {
            Log::Warning("Audio: {} sounds already playing; {} is dropped", channels_, r.clip->Name());
            return;
        }
        // The volume is set before the sound starts, so its first samples are already right.
        owners_[size_t(channel)] = {r.source, r.volumeScale};
        Mix_Volume(channel, ToMixer(r.sourceVolume * r.volumeScale));
        if (Mix_PlayChannel(channel, chunk, 0) < 0) {
            Log::Warning("Audio: cannot play {} ({})", r.clip->Name(), Mix_GetError());
        }
    }

    void Prepare(const AudioClip& clip) override { ChunkFor(clip); }

    void SetSourceVolume(uint32_t source, float volume) override {
        for (size_t ch = 0; ch < owners_.size(); ++ch) {
            if (owners_[ch].source == source) Mix_Volume(int(ch), ToMixer(volume * owners_[ch].scale));
        }
    }

    void StopSource(uint32_t source) override {
        for (size_t ch = 0; ch < owners_.size(); ++ch) {
            if (owners_[ch].source == source) {
                Mix_HaltChannel(int(ch));
                owners_[ch] = {};
            }
        }
    }

private:
    struct Owner {
        uint32_t source = 0;
        float scale = 1;
    };
    struct Chunk {
        std::shared_ptr<const AudioClipData> data;  // keeps the bytes the chunk was made from
        Mix_Chunk* chunk = nullptr;
    };

    static int ToMixer(float volume) { return int(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }

    Mix_Chunk* ChunkFor(const AudioClip& clip) {
        auto it = chunks_.find(clip.Data());
        if (it != chunks_.end()) return it->second.chunk;
        const auto& bytes = clip.Data()->bytes;
        Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1);
        if (!chunk) Log::Warning("Audio: cannot decode {} ({})", clip.Data()->path, Mix_GetError());
        // A clip that failed stays in the table as null, so it is warned about once.
        chunks_[clip.Data()] = {clip.Shared(), chunk};
        return chunk;
    }

    int channels_ = 0;
    std::vector<Owner> owners_;  // by channel: who started the sound on it
    std::map<const AudioClipData*, Chunk> chunks_;
};

bool OpenMixer() { return Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0; }

#ifndef __EMSCRIPTEN__
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// On a machine without a sound card, ALSA's library prints a dozen lines of its own on stderr as
// SDL tries it; the game says it once (below). SDL loads the library at run time, so this does
// too (the same copy): nothing is linked, and without ALSA there is nothing to quiet. The library
// stays loaded, since its error handler is called from it until the process ends.
void QuietAlsa() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!alsa) return;
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&IgnoreAlsaError);
}
#endif

}  // namespace

std::unique_ptr<AudioBackend> OpenMixerBackend() {
#ifndef __EMSCRIPTEN__
    QuietAlsa();
#endif
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        if (OpenMixer()) return std::make_unique<MixerBackend>();
        const std::string why = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        Log::Warning("Audio: cannot open the sound device ({}); sounds go to the silent dummy driver", why);
    } else {
        Log::Warning("Audio: no sound device ({}); sounds go to the silent dummy driver", SDL_GetError());
    }
    // The override beats an SDL_AUDIODRIVER the user set (which is what failed above).
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    std::unique_ptr<AudioBackend> backend;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        if (OpenMixer()) {
            backend = std::make_unique<MixerBackend>();
        } else {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    return backend;  // null: the caller records instead, and the game runs silently
}

}  // namespace engine

#include "engine/audio/audio_clip.h"

#include <SDL.h>

#include <cstring>

#include "engine/assets/content_file.h"

namespace engine {
namespace {

// Little-endian reads, independent of host order and alignment. Each byte is widened before its
// shift, since shifting a promoted int left by 24 could reach the sign bit.
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

}  // namespace

Result<AudioClip> AudioClip::FromBytes(std::vector<uint8_t> bytes, std::string name, const std::string& label) {
    auto fail = [&](const std::string& what) { return Result<AudioClip>::Fail(label + ": " + what); };
    const uint8_t* b = bytes.data();
    const size_t size = bytes.size();
    if (size < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) {
        return fail("not a WAV file (no RIFF/WAVE header)");
    }
    auto data = std::make_shared<AudioClipData>();
    bool haveFormat = false;
    size_t dataBytes = 0;
    bool haveData = false;
    int blockAlign = 0;
    // Chunks follow the header, each padded to an even length; unknown ones are skipped.
    for (size_t at = 12; at + 8 <= size;) {
        const uint8_t* chunk = b + at;
        const size_t length = U32(chunk + 4);
        const size_t body = at + 8;
        if (length > size - body) {
            if (std::memcmp(chunk, "data", 4) == 0) return fail("the sample data runs past the end of the file");
            return fail("a chunk runs past the end of the file");
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16) return fail("the format chunk is too short");
            const uint8_t* f = b + body;
            int format = U16(f);
            if (format == 0xFFFE && length >= 26) format = U16(f + 24);  // extensible: the sub-format
            data->channels = U16(f + 2);
            data->sampleRate = int(U32(f + 4));
            blockAlign = U16(f + 12);
            data->bitsPerSample = U16(f + 14);
            data->isFloat = format == 3;
            if (format != 1 && format != 3) return fail("compressed WAV (format " + std::to_string(format) + ") is not supported");
            const int bits = data->bitsPerSample;
            if (data->isFloat ? bits != 32 : (bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
                return fail(std::to_string(bits) + "-bit samples are not supported");
            }
            if (data->channels < 1 || data->channels > 8) return fail(std::to_string(data->channels) + " channels");
            if (data->sampleRate < 8000 || data->sampleRate > 192000) {
                return fail("sample rate " + std::to_string(data->sampleRate) + " Hz is out of range");
            }
            if (blockAlign != data->channels * bits / 8) return fail("the frame size does not match the format");
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            dataBytes = length;
            haveData = true;
        }
        at = body + length + (length & 1);
    }
    if (!haveFormat) return fail("no format chunk");
    if (!haveData) return fail("no sample data");
    data->frames = dataBytes / size_t(blockAlign);
    if (data->frames == 0) return fail("no samples");
    // The sound device decodes clips with SDL's WAV reader, stricter than the checks above in
    // places (the order of the chunks, the RIFF length): what it refuses is refused here, when
    // content loads, as a missing file is, rather than failing silently when it would play.
    SDL_AudioSpec format;
    Uint8* samples = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(b, int(size)), 1, &format, &samples, &length)) {
        return fail(std::string("the sound device cannot decode it (") + SDL_GetError() + ")");
    }
    SDL_FreeWAV(samples);
    data->name = std::move(name);
    data->path = label;
    data->bytes = std::move(bytes);
    AudioClip clip;
    clip.data_ = std::move(data);
    return clip;
}

Result<AudioClip> AudioClip::Load(const std::string& path, std::string name) {
    // Folders, devices and oversized files come back as errors rather than stream exceptions.
    auto text = ReadContentFile(path);
    if (!text) return Result<AudioClip>::Fail(text.Error() + " (a sound file)");
    std::vector<uint8_t> bytes(text.Value().begin(), text.Value().end());
    if (name.empty()) name = path;
    return FromBytes(std::move(bytes), std::move(name), path);
}

// Returns a reference, so an empty handle needs a string that outlives the call.
const std::string& AudioClip::Name() const {
    static const std::string none;
    return data_ ? data_->name : none;
}

// Divides in double because a float cannot hold every frame count above 2^24; 22050 frames at
// 44100 Hz give 0.5.
float AudioClip::Length() const {
    return data_ && data_->sampleRate > 0 ? float(double(data_->frames) / data_->sampleRate) : 0.0f;
}

FieldResult FieldCodec<AudioClip>::Read(AudioClip& out, const Value& v, FieldContext& ctx) {
    if (v.IsNull()) {
        out = AudioClip();
        return {};
    }
    // Checked before anything is opened: content may name only files inside its own folder.
    if (!v.IsString() || !IsContentRelativePath(v.AsString())) {
        return Expected("a sound file under content/ (\"sounds/click.wav\")", v);
    }
    // The resolved path opens the file and labels errors, while the clip keeps the name as content
    // wrote it. On failure `out` is left unchanged.
    auto loaded = AudioClip::Load(ctx.ContentPath(v.AsString()), v.AsString());
    if (!loaded) return FieldError{"", loaded.Error()};
    out = loaded.Value();
    return {};
}

}  // namespace engine

#pragma once
// Sound clips: WAV files read and checked once, shared by every handle that names them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/type_registry.h"
#include "engine/core/result.h"

namespace engine {

/// What a WAV file holds, with its bytes (the mixer decodes them).
struct AudioClipData {
    std::string name;  // as content names it ("sounds/explosion.wav")
    std::string path;  // the file it came from
    int sampleRate = 0;     // frames per second
    int channels = 0;
    int bitsPerSample = 0;
    bool isFloat = false;
    size_t frames = 0;
    std::vector<uint8_t> bytes;  // the whole file
};

/// A handle to a loaded clip; empty handles play nothing. Cheap to copy.
class AudioClip {
public:
    AudioClip() = default;
    /// Reads and checks the WAV file at `path` (PCM of 8, 16, 24 or 32 bits, or 32-bit float).
    /// The error names the file and what is wrong with it.
    static Result<AudioClip> Load(const std::string& path, std::string name = {});
    /// Checks WAV bytes; `label` names them in the error.
    static Result<AudioClip> FromBytes(std::vector<uint8_t> bytes, std::string name, const std::string& label);

    explicit operator bool() const { return data_ != nullptr; }
    /// The name content gave it, or the file name.
    const std::string& Name() const;
    /// Duration in seconds.
    float Length() const;
    const AudioClipData* Data() const { return data_.get(); }
    const std::shared_ptr<const AudioClipData>& Shared() const { return data_; }
    bool operator==(const AudioClip& other) const { return data_ == other.data_; }

private:
    std::shared_ptr<const AudioClipData> data_;
};

/// Content names a clip by its file under the content folder: "buttonClick": "sounds/click.wav".
/// The file is read and checked when the template loads; null leaves the field empty.
template <> struct FieldCodec<AudioClip> {
    static FieldResult Read(AudioClip& out, const Value& v, FieldContext& ctx);
};

}  // namespace engine

/*
 * Checks audio from WAV bytes to audible or recorded plays. The helpers build silent PCM clips in
 * memory, and a source hands its plays to the world's AudioSystem. Headless or muted worlds expose
 * a recorder, so those tests read clip, time, frame and volume from its entries. In a windowed
 * world that is not muted, Recorder() is null and the tests query SDL_mixer's channels instead.
 * Tests that choose a sound driver set the environment variable before creating the world, because
 * the device is opened during its construction.
 */
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>

#include "alloc_counter.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/sound_test_keys.h"
#include "engine/core/log.h"
#include "temp_dir.h"
#include "test_world.h"

using engine::AudioClip;
using engine::AudioSource;
using engine::AudioSystem;

namespace {

// Writes little-endian, as WAV requires, whatever the host's byte order. There is no bounds check,
// so the vector must already hold at + 2 bytes.
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A canonical WAV: RIFF header, a 16-byte format chunk at 12, the data chunk at 36.
std::vector<uint8_t> MakeWav(int channels = 1, int rate = 44100, int bits = 16, size_t frames = 4410) {
    const size_t dataBytes = frames * size_t(channels * bits / 8);
    // The 44 header bytes are followed by zeroed samples, so each clip is silent. The defaults
    // give 4410 frames of 2 bytes, which is 8820 data bytes and 8864 in total.
    std::vector<uint8_t> b(44 + dataBytes, 0);
    std::memcpy(&b[0], "RIFF", 4);
    // The RIFF length leaves out its own 8-byte tag and length, hence 36 and not 44 on top of the
    // data.
    Put32(b, 4, uint32_t(36 + dataBytes));
    // One copy writes two tags: the file type at 8 and the format chunk's name at 12, whose
    // trailing space is part of the name.
    std::memcpy(&b[8], "WAVEfmt ", 8);
    Put32(b, 16, 16);
    Put16(b, 20, 1);
    Put16(b, 22, uint16_t(channels));
    Put32(b, 24, uint32_t(rate));
    Put32(b, 28, uint32_t(rate * channels * bits / 8));
    Put16(b, 32, uint16_t(channels * bits / 8));
    Put16(b, 34, uint16_t(bits));
    std::memcpy(&b[36], "data", 4);
    Put32(b, 40, uint32_t(dataBytes));
    return b;
}

// Uses the name for both the clip and its error messages. A failure is reported with EXPECT
// because ASSERT cannot be used in a function that returns a value; the caller then carries on
// with an empty clip.
AudioClip Clip(const char* name, float seconds = 0.1f) {
    auto r = AudioClip::FromBytes(MakeWav(1, 44100, 16, size_t(seconds * 44100)), name, name);
    EXPECT_TRUE(r.Ok()) << r.Error();
    return r.Ok() ? r.Value() : AudioClip();
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied because setenv may invalidate the pointer getenv returned. The
        // comma keeps both assignments under the if, and had_ tells a variable set to an empty
        // string from one that was not set.
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (had_) {
            setenv(name_, old_.c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* name_;
    std::string old_;
    bool had_ = false;
};

}  // namespace

TEST(AudioClip, ReadsPcmWavAndNamesTheFileInEveryError) {
    // 11025 frames at 22050 per second last 0.5 s. The second argument becomes the clip's name,
    // while the third is the path that errors begin with.
    auto good = AudioClip::FromBytes(MakeWav(2, 22050, 16, 11025), "sounds/x.wav", "x.wav");
    ASSERT_TRUE(good.Ok()) << good.Error();
    EXPECT_FLOAT_EQ(good.Value().Length(), 0.5f);
    EXPECT_EQ(good.Value().Data()->channels, 2);
    EXPECT_EQ(good.Value().Name(), "sounds/x.wav");

    // Each case damages one thing in a valid file and expects a fragment of the error. The huge
    // chunk length guards against wrapping: 20 + 0xFFFFFFF0 is 4 in 32-bit arithmetic, which would
    // look in range.
    const struct {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> spoil;
        const char* message;
    } cases[] = {
        {"not RIFF", [](auto& b) { std::memcpy(&b[0], "RIFX", 4); }, "not a WAV file"},
        {"cut short", [](auto& b) { b.resize(b.size() - 100); }, "sample data runs past the end"},
        {"compressed", [](auto& b) { Put16(b, 20, 2); }, "compressed WAV (format 2)"},
        {"12-bit", [](auto& b) { Put16(b, 34, 12); }, "12-bit samples"},
        {"no channels", [](auto& b) { Put16(b, 22, 0); }, "0 channels"},
        {"frame size lies", [](auto& b) { Put16(b, 32, 3); }, "frame size does not match"},
        {"no data chunk", [](auto& b) { std::memcpy(&b[36], "LIST", 4); }, "no sample data"},
        {"empty data", [](auto& b) { Put32(b, 40, 0); b.resize(44); }, "no samples"},
        {"huge chunk length", [](auto& b) { Put32(b, 16, 0xFFFFFFF0u); }, "runs past the end"},
        // Read above, but refused by the decoder the sound device uses.
        {"RIFF length too short", [](auto& b) { Put32(b, 4, 10); }, "the sound device cannot decode it"},
        {"samples before the format",
         [](auto& b) {
             // Swaps the two chunks. Both are copied out first, since the ranges overlap: the
             // 8828-byte data chunk moves to 12 and the 24-byte format chunk to 8840, ending at
             // the same 8864 bytes.
             std::vector<uint8_t> format(b.begin() + 12, b.begin() + 36), data(b.begin() + 36, b.end());
             std::copy(data.begin(), data.end(), b.begin() + 12);
             std::copy(format.begin(), format.end(), b.begin() + 12 + long(data.size()));
         },
         "the sound device cannot decode it"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = MakeWav();
        c.spoil(bytes);
        auto r = AudioClip::FromBytes(bytes, "n", "content/sounds/bad.wav");
        ASSERT_FALSE(r.Ok()) << c.name;
        // Searching backwards from position 0 can only match at the start, so this tests for a
        // prefix.
        EXPECT_EQ(r.Error().rfind("content/sounds/bad.wav: ", 0), 0u) << r.Error();
        EXPECT_NE(r.Error().find(c.message), std::string::npos) << c.name << ": " << r.Error();
    }
}

TEST(AudioClip, TemplatesNameClipsByFileAndLoadingChecksThem) {
    TempDir dir;
    std::filesystem::create_directories(dir.Path("content/sounds"));
    const auto wav = MakeWav();
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // world reads it.
    std::ofstream(dir.Path("content/sounds/pop.wav"), std::ios::binary)
        .write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
    engine::WorldOptions options;
    options.contentDir = dir.Path("content");
    TestWorld tw(options);

    engine::SceneObject* o = tw.Spawn(R"({"components": [ {"type": "AudioSource"},
        {"type": "SoundTestKeys", "source": {"ref": "#AudioSource"}, "clips": ["sounds/pop.wav", null]} ]})");
    ASSERT_NE(o, nullptr);
    auto* keys = o->GetComponent<engine::SoundTestKeys>();
    ASSERT_EQ(keys->clips.size(), 2u);
    EXPECT_EQ(keys->clips[0].Name(), "sounds/pop.wav");
    EXPECT_FLOAT_EQ(keys->clips[0].Length(), 0.1f);
    EXPECT_FALSE(keys->clips[1]);
    EXPECT_EQ(keys->source.Get(), o->GetComponent<AudioSource>());

    // Parsing alone must fail, before anything is spawned, and the error has to lead to the
    // template, the array index and the clip.
    auto bad = tw.World().GetAssets().Parse(R"({"components": [ {"type": "SoundTestKeys",
        "clips": ["sounds/pop.wav", "sounds/missing.wav"]} ]})", "keys.json");
    ASSERT_FALSE(bad.Ok());
    EXPECT_NE(bad.Error().find("keys.json"), std::string::npos) << bad.Error();
    EXPECT_NE(bad.Error().find("clips[1]"), std::string::npos) << bad.Error();
    EXPECT_NE(bad.Error().find("sounds/missing.wav: cannot open"), std::string::npos) << bad.Error();
}

TEST(AudioSource, PlaysOverlapAndAreRecordedWithClipAndTime) {
    TestWorld tw;
    auto& source = tw.Create("Speaker").AddComponent<AudioSource>();
    auto* rec = tw.World().Get<AudioSystem>().Recorder();
    ASSERT_NE(rec, nullptr) << "a headless world records";
    const AudioClip hit = Clip("hit"), boom = Clip("boom", 1.0f);

    tw.Step(3);
    source.PlayOneShot(hit);
    source.PlayOneShot(boom, 0.5f);  // same frame: both play, overlapping
    tw.Step(2);
    source.SetVolume(0.5f);
    source.PlayOneShot(hit, 2.0f);

    ASSERT_EQ(rec->Plays().size(), 3u);
    EXPECT_EQ(rec->Plays()[0].clip, "hit");
    EXPECT_EQ(rec->Plays()[1].clip, "boom");
    EXPECT_DOUBLE_EQ(rec->Plays()[0].time, rec->Plays()[1].time);
    EXPECT_NEAR(rec->Plays()[0].time, 3.0 / 60.0, 1e-6);
    // Three steps came before the first two plays and two more before this one, so it falls on
    // frame 5.
    EXPECT_EQ(rec->Plays()[2].frame, 5);
    EXPECT_FLOAT_EQ(rec->Plays()[0].volume, 1.0f);
    EXPECT_FLOAT_EQ(rec->Plays()[1].volume, 0.5f);
    EXPECT_FLOAT_EQ(rec->Plays()[2].volume, 1.0f) << "source volume 0.5 x scale 2";
    EXPECT_EQ(rec->Plays()[0].source, source.Id());
}

TEST(AudioSource, PlaysOfPreparedClipsAreRecordedWithoutAllocating) {
    TestWorld tw;
    auto& source = tw.Create("Speaker").AddComponent<AudioSource>();
    AudioSystem& audio = tw.World().Get<AudioSystem>();
    // The long name matters: copying it into a new string would need the heap, so a copy made per
    // play would show up in the count.
    const AudioClip ignite = Clip("sounds/a clip name longer than a small string.wav");
    // Must come before the counting scope, which then covers nothing but the plays.
    audio.Prepare(ignite);
    audio.Prepare(AudioClip());  // empty: ignored
    tw.Step(1);
    {
        testing_support::CountAllocations count;
        for (int i = 0; i < 50; ++i) source.PlayOneShot(ignite);
        if (testing_support::kCountingAllocations) {
            EXPECT_EQ(count.Count(), 0u) << "recording a play of a prepared clip allocates";
        }
    }
    const auto& plays = audio.Recorder()->Plays();
    ASSERT_EQ(plays.size(), 50u);
    EXPECT_EQ(plays.front().clip, ignite.Name());
    EXPECT_EQ(plays.back().clip, ignite.Name());
}

TEST(AudioSource, MuteSilencesWhatPlaysAndWhatStartsUntilUnmuted) {
    TestWorld tw;
    auto& source = tw.Create("Speaker").AddComponent<AudioSource>();
    auto& other = tw.Create("Other").AddComponent<AudioSource>();
    auto* rec = tw.World().Get<AudioSystem>().Recorder();
    source.SetVolume(0.8f);
    source.PlayOneShot(Clip("long", 2.0f));
    source.SetMute(true);
    // Muting overrides the volume without overwriting it: 0.8 comes back after unmuting below.
    EXPECT_EQ(rec->SourceVolume(source.Id()), 0.0f) << "the sound already playing goes quiet";
    EXPECT_EQ(rec->SourceVolume(other.Id()), 1.0f) << "other sources are untouched";
    source.PlayOneShot(Clip("hit"));
    EXPECT_EQ(rec->Plays().back().volume, 0.0f);
    source.SetMute(false);
    EXPECT_FLOAT_EQ(rec->SourceVolume(source.Id()), 0.8f);

    engine::LogCapture log;
    source.PlayOneShot(AudioClip());
    source.PlayOneShot(AudioClip());
    // The two entries are "long" and the muted "hit". A muted play is still recorded, at volume 0,
    // while empty clips leave no entry.
    EXPECT_EQ(rec->Plays().size(), 2u);
    EXPECT_EQ(log.Count(engine::LogType::Warning), 1) << "an empty clip is warned about once";

    // Copied first, because source refers to a component that goes away with its object.
    const uint32_t id = source.Id();
    tw.World().Destroy(&source.Object());
    tw.Step();
    EXPECT_EQ(rec->Stops(id), 1) << "a destroyed source stops its sounds";
}

TEST(AudioSystem, MixerGrowsChannelsSoABurstOfSoundsAllPlay) {
    // Declared before the world so that it is destroyed after it, and the driver setting holds for
    // the world's whole life.
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    engine::WorldOptions options;
    options.headless = false;
    TestWorld tw(options);
    engine::LogCapture log;
    auto& source = tw.Create("Speaker").AddComponent<AudioSource>();
    ASSERT_EQ(tw.World().Get<AudioSystem>().Recorder(), nullptr) << "a windowed world opens the device";
    const AudioClip boom = Clip("boom", 2.0f);
    for (int i = 0; i < 100; ++i) source.PlayOneShot(boom);
    // Channel -1 counts all playing channels. SDL_mixer starts with 8, so 100 requires growing,
    // and the 2 s clips are long enough to overlap throughout the loop.
    EXPECT_EQ(Mix_Playing(-1), 100);
    source.SetMute(true);
    // A volume of -1 queries without changing anything. Channels 0 and 99 are the first and last
    // of the 100.
    EXPECT_EQ(Mix_Volume(0, -1), 0) << "muting reaches the sounds already playing";
    EXPECT_EQ(Mix_Volume(99, -1), 0);
    EXPECT_EQ(log.Count(engine::LogType::Warning), 0);
}

TEST(AudioSystem, NoSoundDeviceGivesOneWarningAndTheDummyDriver) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    engine::WorldOptions options;
    options.headless = false;
    // Has to exist before the world, since the warning is logged while the world is being
    // constructed.
    engine::LogCapture log;
    TestWorld tw(options);
    auto& audio = tw.World().Get<AudioSystem>();
    EXPECT_EQ(log.Count(engine::LogType::Warning), 1);
    EXPECT_TRUE(log.Contains("dummy driver"));
    EXPECT_EQ(log.Count(engine::LogType::Error), 0);
    EXPECT_EQ(audio.Recorder(), nullptr);
    tw.Create("Speaker").AddComponent<AudioSource>().PlayOneShot(Clip("hit"));
    EXPECT_EQ(Mix_Playing(-1), 1);
}

TEST(AudioSystem, MutedWindowedWorldOpensNoDevice) {
    engine::WorldOptions options;
    options.headless = false;
    options.mute = true;
    TestWorld tw(options);
    // Mute alone selects the recorder even though headless is false, so this test needs no driver
    // setting.
    EXPECT_NE(tw.World().Get<AudioSystem>().Recorder(), nullptr);
}

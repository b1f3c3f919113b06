/*
 * Checks that the audio service turns each game effect into the right clip on the manager's main
 * source and obeys the saved sound switch. The fixture spawns a real audio manager in a test
 * world, and a recording backend notes each play instead of needing a sound device. Each test then
 * builds a data service over the preference store and an audio service on top of both, so a stored
 * value must be set before those are constructed. The last test takes away the source and then the
 * manager itself, and expects silence rather than a crash.
 */
#include "services/audio/audio_service.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/prefs/preferences.h"
#include "services/audio/audio_manager.h"
#include "services/data/data_service.h"
#include "services/data/progress.h"
#include "test_world.h"

using Infrastructure::Progress;
using Infrastructure::Managers::AudioManager;
using Services::Audio::AudioService;
using Services::DataService::DataService;

namespace {

// A world holding the audio manager as the scene has it, with the game's own sounds.
class AudioServiceTest : public ::testing::Test {
protected:
    // The ASSERT macros stop the setup at the first missing piece, and gtest then skips the test
    // body, so the tests can use manager and recorder without checking them.
    void SetUp() override {
        ASSERT_NE(tw.Spawn(R"({"name": "AudioManager", "components": [
            {"type": "AudioSource"},
            {"type": "AudioManager", "MainAudio": {"ref": "#AudioSource"},
             "buttonClick": "sounds/button_click.wav", "hitEnemy": "sounds/hit_enemy.wav",
             "heavyHitEnemy": "sounds/heavy_hit_enemy.wav", "hitProp": "sounds/hit_prop.wav",
             "heavyHitProps": "sounds/heavy_hit_prop.wav", "ignite": "sounds/ignite.wav",
             "explosion": "sounds/explosion.wav"} ]})"),
                  nullptr);
        manager = AudioManager::instance(tw.World());
        ASSERT_NE(manager, nullptr);
        recorder = tw.World().Get<engine::AudioSystem>().Recorder();
    }
    std::vector<std::string> Played() const {
        std::vector<std::string> out;
        for (const auto& p : recorder->Plays()) out.emplace_back(p.clip);
        return out;
    }

    TestWorld tw;
    engine::PreferenceStore store;
    // Neither pointer owns anything: the world in tw holds the manager and the audio system that
    // the recorder belongs to.
    AudioManager* manager = nullptr;
    engine::RecordingAudioBackend* recorder = nullptr;
};

}  // namespace

TEST_F(AudioServiceTest, EachEffectPlaysItsOwnClipOnTheMainSource) {
    // Nothing is stored for the sound switch here, so this test also relies on sound being on by
    // default. The data service is declared first because the audio service is handed its address
    // and must not outlive it.
    DataService<Progress> data(store);
    AudioService audio(manager, &data);
    const struct {
        void (AudioService::*play)();
        const char* clip;
    } cases[] = {
        {&AudioService::PlayButtonClick, "sounds/button_click.wav"},
        {&AudioService::PlayHitEnemy, "sounds/hit_enemy.wav"},
        {&AudioService::PlayHeavyHitEnemy, "sounds/heavy_hit_enemy.wav"},
        {&AudioService::PlayHitProp, "sounds/hit_prop.wav"},
        {&AudioService::PlayHeavyHitProp, "sounds/heavy_hit_prop.wav"},
        {&AudioService::PlayIgnite, "sounds/ignite.wav"},
        {&AudioService::PlayExplosion, "sounds/explosion.wav"},
    };
    for (const auto& c : cases) {
        // Clearing before each call ties the single recorded play to the method of this row.
        recorder->Clear();
        (audio.*c.play)();
        ASSERT_EQ(recorder->Plays().size(), 1u) << c.clip;
        EXPECT_EQ(recorder->Plays()[0].clip, c.clip);
        EXPECT_EQ(recorder->Plays()[0].source, manager->MainAudio->Id());
        EXPECT_FLOAT_EQ(recorder->Plays()[0].volume, 1.0f);
    }
    // Two hits in one frame both play, overlapping.
    recorder->Clear();
    audio.PlayHitEnemy();
    audio.PlayHitProp();
    EXPECT_EQ(Played(), (std::vector<std::string>{"sounds/hit_enemy.wav", "sounds/hit_prop.wav"}));
    // No step runs between the two calls, so both plays carry the same frame number.
    EXPECT_EQ(recorder->Plays()[0].frame, recorder->Plays()[1].frame);
}

TEST_F(AudioServiceTest, SoundOffPlaysNothingMutesTheSourceAndNeverReplaysMissedClips) {
    // Written before the services exist, because the mute is expected as soon as the audio service
    // has been constructed.
    store.SetInt("isSound", 0);
    DataService<Progress> data(store);
    AudioService audio(manager, &data);
    EXPECT_FALSE(audio.IsSound());
    EXPECT_TRUE(manager->MainAudio->Mute()) << "muted as soon as the service exists";
    audio.PlayHitEnemy();
    audio.PlayExplosion();
    audio.PlayButtonClick();
    EXPECT_TRUE(recorder->Plays().empty());

    audio.IsSound(true);
    EXPECT_FALSE(manager->MainAudio->Mute());
    EXPECT_EQ(store.GetInt("isSound"), 1) << "the switch is written at once";
    EXPECT_TRUE(data.Data().isSound());
    // Gives a queued or delayed replay two frames in which to show up.
    tw.Step(2);
    EXPECT_TRUE(recorder->Plays().empty()) << "turning sound on does not replay what was missed";
    audio.PlayIgnite();
    EXPECT_EQ(Played(), (std::vector<std::string>{"sounds/ignite.wav"}));

    // Turning it off silences the clip already playing too.
    audio.IsSound(false);
    EXPECT_EQ(store.GetInt("isSound"), 0);
    // Looks at the volume the backend holds for the source, not just the mute flag, because that
    // is what silences a clip already under way.
    EXPECT_EQ(recorder->SourceVolume(manager->MainAudio->Id()), 0.0f);
}

TEST_F(AudioServiceTest, MissingSourceIsReportedOnceAndPlaysNothing) {
    manager->MainAudio = nullptr;
    DataService<Progress> data(store);
    // The capture starts before the service is built, so an error logged by the constructor is
    // counted as well.
    engine::LogCapture log;
    AudioService audio(manager, &data);
    audio.PlayHitEnemy();
    audio.IsSound(false);
    // Construction, a play and a switch all meet the missing source, but only one error may be
    // logged.
    EXPECT_EQ(log.Count(engine::LogType::Error), 1);
    EXPECT_TRUE(recorder->Plays().empty());

    // The manager itself gone (its object destroyed): still nothing, and no crash.
    tw.World().Destroy(&manager->Object());
    // Destruction takes effect at the end of the frame, so the step is needed before the manager
    // is really gone. The fixture's manager pointer must not be used after this.
    tw.Step();
    audio.PlayExplosion();
    audio.PlayButtonClick();
    EXPECT_TRUE(recorder->Plays().empty());
}

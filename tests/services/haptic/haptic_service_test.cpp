/*
 * Checks when the haptic service lets a vibration through, using the kinds recorded by the world's
 * haptics system. A request that is let through starts a quiet period, timed by a tween in the
 * world, and requests inside it are dropped; stepping the world is what moves that time on. The
 * on/off switch lives in the progress record, and setting it through the service saves the whole
 * record. The last test runs two worlds on one data folder to show that the switches survive a
 * restart.
 */
#include "services/haptic/haptic_service.h"

#include <gtest/gtest.h>

#include "engine/haptics/haptics.h"
#include "engine/prefs/preferences.h"
#include "services/data/data_service.h"
#include "services/data/progress.h"
#include "temp_dir.h"
#include "test_world.h"

using engine::HapticKind;
using Infrastructure::Progress;
using Services::DataService::DataService;
using Services::Haptic::HapticService;

namespace {

constexpr float kFrame = 0.01f;  // seconds; fine enough to place requests 0.02 and 0.06 apart

// Reduces the recorded plays to their kinds, in the order they started, so a dropped request shows
// as a missing entry.
std::vector<HapticKind> Kinds(TestWorld& tw) {
    std::vector<HapticKind> out;
    for (const auto& p : tw.World().Get<engine::HapticsSystem>().Recorder()->Plays()) out.push_back(p.kind);
    return out;
}

}  // namespace

// The quiet period does not depend on the kinds: a heavy request 0.04 s after a light one is
// dropped too. A second request 0.06 s later is played, so the period has ended by then.
TEST(HapticService, AtMostOneVibrationStartsInAQuietPeriodAndTheRestAreDropped) {
    const struct {
        const char* name;
        int framesApart;  // of kFrame
        HapticKind first, second;
        std::vector<HapticKind> felt;
    } cases[] = {
        {"0.02 s apart", 2, HapticKind::MediumImpact, HapticKind::MediumImpact, {HapticKind::MediumImpact}},
        {"0.06 s apart", 6, HapticKind::MediumImpact, HapticKind::MediumImpact,
         {HapticKind::MediumImpact, HapticKind::MediumImpact}},
        {"light inside a medium's quiet period", 1, HapticKind::MediumImpact, HapticKind::LightImpact,
         {HapticKind::MediumImpact}},
        {"heavy inside a light's quiet period", 4, HapticKind::LightImpact, HapticKind::HeavyImpact,
         {HapticKind::LightImpact}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own world and service, so a quiet period or recorded play from one row
        // cannot affect the next.
        TestWorld tw;
        engine::PreferenceStore store;
        DataService<Progress> data(store);
        HapticService haptic(tw.World(), &data);
        auto play = [&](HapticKind k) {
            if (k == HapticKind::MediumImpact) haptic.MediumImpact();
            if (k == HapticKind::LightImpact) haptic.LightImpact();
            if (k == HapticKind::HeavyImpact) haptic.HeavyImpact();
        };
        play(c.first);
        // Two frames of 0.01 s put the second request at 0.02 s, inside the quiet period; six put
        // it at 0.06 s, after it.
        tw.Step(c.framesApart, kFrame);
        play(c.second);
        tw.Step(20, kFrame);  // a dropped request is never played later
        EXPECT_EQ(Kinds(tw), c.felt);
    }
}

TEST(HapticService, EachKindVibratesItsOwnKind) {
    TestWorld tw;
    engine::PreferenceStore store;
    DataService<Progress> data(store);
    HapticService haptic(tw.World(), &data);
    void (HapticService::*calls[])() = {&HapticService::Selection,    &HapticService::Success,
                                        &HapticService::Warning,      &HapticService::Failure,
                                        &HapticService::LightImpact,  &HapticService::MediumImpact,
                                        &HapticService::HeavyImpact};
    for (auto call : calls) {
        (haptic.*call)();
        // Six frames, 0.06 s, let the quiet period run out; with fewer, the next kind could be
        // dropped and the list would be short.
        tw.Step(6, kFrame);
    }
    EXPECT_EQ(Kinds(tw), (std::vector<HapticKind>{HapticKind::Selection, HapticKind::Success, HapticKind::Warning,
                                                   HapticKind::Failure, HapticKind::LightImpact,
                                                   HapticKind::MediumImpact, HapticKind::HeavyImpact}));
}

// A refused request must leave no trace: nothing is recorded, and the first request after
// switching on plays without a step in between.
TEST(HapticService, VibrationOffNeitherVibratesNorStartsAQuietPeriod) {
    TestWorld tw;
    engine::PreferenceStore store;
    // Written before the data service is built, since that is when the record reads the switch.
    store.SetInt("isHaptic", 0);
    DataService<Progress> data(store);
    HapticService haptic(tw.World(), &data);
    EXPECT_FALSE(haptic.IsHaptic());
    haptic.MediumImpact();
    EXPECT_TRUE(Kinds(tw).empty());
    haptic.IsHaptic(true);
    haptic.LightImpact();  // at once: the request made while off started no quiet period
    EXPECT_EQ(Kinds(tw), (std::vector<HapticKind>{HapticKind::LightImpact}));
}

TEST(HapticService, SwitchWritesItselfThenTheWholeRecord) {
    TestWorld tw;
    engine::PreferenceStore store;
    DataService<Progress> data(store);
    HapticService haptic(tw.World(), &data);
    // Changes the record in memory alone; the level reaches the store only because the switch
    // below saves the whole record.
    data.Data().level(4);
    haptic.IsHaptic(false);
    EXPECT_FALSE(data.Data().isHaptic());
    // The fallback of -1 separates a stored 0 from a key that was never written.
    EXPECT_EQ(store.GetInt("isHaptic", -1), 0);
    EXPECT_EQ(store.GetInt("level"), 4) << "the whole record is saved with the switch";
    EXPECT_EQ(store.GetInt("isSound", -1), 1);
}

TEST(HapticService, ServiceGoneBeforeItsQuietPeriodEndsIsSafe) {
    TestWorld tw;
    engine::PreferenceStore store;
    DataService<Progress> data(store);
    auto& tweens = tw.World().Get<engine::Tweens>();
    {
        HapticService haptic(tw.World(), &data);
        haptic.HeavyImpact();
        // The one playing tween is the quiet period that the heavy impact has just started.
        EXPECT_EQ(tweens.PlayingCount(), 1);
    }
    // The service has to stop its tween when it is destroyed, or the tween would later call into a
    // dead object.
    EXPECT_EQ(tweens.PlayingCount(), 0) << "the quiet period's end would touch the service";
    // Runs 0.1 s, past the point where the quiet period would have ended, so a leftover callback
    // would have fired by now.
    tw.Step(10, kFrame);
    EXPECT_EQ(Kinds(tw).size(), 1u);
}

TEST(FeedbackSwitches, ComeBackAsLastSetAfterARestart) {
    TempDir dir;
    engine::WorldOptions options;
    // Both worlds share this folder, which carries the switches from the first run to the second.
    options.dataDir = dir.Path();
    {
        TestWorld tw(options);
        DataService<Progress> data(tw.World());
        HapticService haptic(tw.World(), &data);
        // The switch is set three times and ends on off, so loading an earlier value or the
        // default of on would fail below.
        haptic.IsHaptic(false);
        haptic.IsHaptic(true);
        haptic.IsHaptic(false);
        // Set on the record directly, without a service's save, so this also relies on the switch
        // writing itself.
        data.Data().isSound(false);
    }  // the game quits: the world flushes its store
    TestWorld tw(options);
    DataService<Progress> data(tw.World());
    HapticService haptic(tw.World(), &data);
    EXPECT_FALSE(haptic.IsHaptic());
    EXPECT_FALSE(data.Data().isSound());
}

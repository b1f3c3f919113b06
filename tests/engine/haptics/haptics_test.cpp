/*
 * Plays haptics in two kinds of world and checks what comes out. In a headless world each play is
 * appended with its time to a recorder. In a windowed world there is no recorder, and a play
 * becomes an SDL rumble call on a virtual joystick, whose callback stores the two motor strengths
 * in a list shared at file level. The mapping from kind to rumble is checked on its own, and the
 * windowed test reads it again to work out the 16-bit strengths it expects.
 */
#include "engine/haptics/haptics.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "test_world.h"

using engine::HapticKind;

TEST(Haptics, HeadlessWorldRecordsEachPlayWithItsTime) {
    TestWorld tw;
    auto& haptics = tw.World().Get<engine::HapticsSystem>();
    ASSERT_NE(haptics.Recorder(), nullptr);
    haptics.Play(HapticKind::LightImpact);
    // Six steps must add up to 0.1 s, so one step is 1/60 s; a play stamped a single step early or
    // late would miss the tolerance below.
    tw.Step(6);
    haptics.Play(HapticKind::HeavyImpact);
    const auto& plays = haptics.Recorder()->Plays();
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].kind, HapticKind::LightImpact);
    EXPECT_EQ(plays[1].kind, HapticKind::HeavyImpact);
    EXPECT_NEAR(plays[1].time - plays[0].time, 0.1, 1e-6);
}

TEST(Haptics, EveryKindHasItsOwnRumbleAndImpactsGrowInStrength) {
    const HapticKind kinds[] = {HapticKind::Selection,    HapticKind::Success,      HapticKind::Warning,
                                HapticKind::Failure,      HapticKind::LightImpact,  HapticKind::MediumImpact,
                                HapticKind::HeavyImpact};
    for (size_t i = 0; i < std::size(kinds); ++i) {
        const auto a = engine::RumbleFor(kinds[i]);
        EXPECT_GT(a.seconds, 0) << engine::HapticKindName(kinds[i]);
        EXPECT_GT(a.lowStrength + a.highStrength, 0) << engine::HapticKindName(kinds[i]);
        // Each pair is compared once: seven kinds give 21 pairs. Two kinds may share one or two of
        // the three values, and only a match in all three fails.
        for (size_t j = 0; j < i; ++j) {
            const auto b = engine::RumbleFor(kinds[j]);
            EXPECT_FALSE(a.lowStrength == b.lowStrength && a.highStrength == b.highStrength && a.seconds == b.seconds)
                << engine::HapticKindName(kinds[i]) << " feels like " << engine::HapticKindName(kinds[j]);
        }
    }
    const auto light = engine::RumbleFor(HapticKind::LightImpact);
    const auto medium = engine::RumbleFor(HapticKind::MediumImpact);
    const auto heavy = engine::RumbleFor(HapticKind::HeavyImpact);
    EXPECT_LT(light.lowStrength, medium.lowStrength);
    EXPECT_LT(medium.lowStrength, heavy.lowStrength);
    EXPECT_LT(light.seconds, heavy.seconds);
}

namespace {
std::vector<std::pair<Uint16, Uint16>> g_rumbles;
// SDL takes a plain function pointer, so the callback cannot capture anything and writes to the
// list above. Returning 0 reports success to SDL.
int RecordRumble(void*, Uint16 low, Uint16 high) {
    g_rumbles.emplace_back(low, high);
    return 0;
}
}  // namespace

TEST(Haptics, WindowedWorldRumblesAConnectedControllerAndDoesNothingWithout) {
    engine::WorldOptions options;
    options.headless = false;
    TestWorld tw(options);
    auto& haptics = tw.World().Get<engine::HapticsSystem>();
    ASSERT_EQ(haptics.Recorder(), nullptr);
    g_rumbles.clear();
    haptics.Play(HapticKind::MediumImpact);  // no controller yet: nothing, and no failure

    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = 6;
    desc.nbuttons = 15;
    desc.name = "Test pad";
    desc.Rumble = RecordRumble;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();

    // No step runs between attaching the pad and this play, so the play itself has to find the
    // controller.
    haptics.Play(HapticKind::MediumImpact);
    haptics.Play(HapticKind::HeavyImpact);
    ASSERT_EQ(g_rumbles.size(), 2u);
    const auto medium = engine::RumbleFor(HapticKind::MediumImpact);
    // Strengths from 0 to 1 are scaled to 16 bits and rounded: 0.5 gives 32767.5 + 0.5 = 32768.
    EXPECT_EQ(g_rumbles[0].first, Uint16(medium.lowStrength * 0xFFFF + 0.5f));
    EXPECT_EQ(g_rumbles[0].second, Uint16(medium.highStrength * 0xFFFF + 0.5f));
    EXPECT_EQ(g_rumbles[1].first, 0xFFFF);

    // Unplugged: the next play finds nothing and does nothing.
    SDL_JoystickDetachVirtual(index);
    haptics.Play(HapticKind::LightImpact);
    EXPECT_EQ(g_rumbles.size(), 2u);
}

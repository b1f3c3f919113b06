// The soak: the automatic player plays level after level of the shipped game in one headless
// process. Nothing may crash, no body in physics may turn non-finite, nothing may log an error,
// and resident memory may not grow once the game has warmed up.
//
// `make test` runs a short version. `make soak` runs the long one through the same test:
// SPRINGFIST_SOAK_LEVELS levels (warm-up: the first 100), SPRINGFIST_SOAK_SECONDS at most.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/autoplay.h"
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"
#include "flow/managers/prefab_manager.h"
#include "temp_dir.h"

namespace {

// AddressSanitizer holds freed blocks in quarantine, so resident memory says nothing there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMeasuresMemory = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kMeasuresMemory = false;
#else
constexpr bool kMeasuresMemory = true;
#endif
#else
constexpr bool kMeasuresMemory = true;
#endif

int EnvInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// Resident set size of this process in bytes.
long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

}  // namespace

TEST(Soak, TheAutomaticPlayerPlaysLevelAfterLevelWithoutErrorsNonFiniteBodiesOrGrowingMemory) {
    // The short version: enough levels to see memory settle; a few under the sanitizer, which runs
    // the game ten times slower and cannot measure memory anyway.
    const int levels = EnvInt("SPRINGFIST_SOAK_LEVELS", kMeasuresMemory ? 10 : 3);
    const int seconds = EnvInt("SPRINGFIST_SOAK_SECONDS", 60);
    const int warmUp = levels >= 400 ? 100 : levels / 4;
    const bool verbose = levels >= 400;

    TempDir dir;
    engine::WorldOptions options;
    // The long run saves and appends analytics to files, as the game does; the short one keeps
    // them in memory, so that it does not wait on the disk beside the other tests.
    if (verbose) options.dataDir = dir.Path("data");
    engine::World world(options);
    ASSERT_TRUE(world.LoadScene(std::string(SPRINGFIST_SOURCE_DIR) + "/content/scene.json"));
    // Level templates load (and stay cached) the first time each is played; load them all now,
    // so that the memory measured below grows only by what playing leaks.
    auto* prefabs = world.GetScene().FindObjectOfType<Infrastructure::Managers::PrefabManager>(true);
    ASSERT_NE(prefabs, nullptr);
    for (auto* list : {&prefabs->StartLevels, &prefabs->Levels}) {
        for (auto& ref : *list) {
            const engine::Result<void> loaded = prefabs->LoadLevelTemplate(ref, ref.name);
            ASSERT_TRUE(loaded) << loaded.Error();
        }
    }

    // Count what goes wrong without keeping every line: the run is long.
    int errors = 0;
    std::string firstError;
    auto token = engine::Log::MessageReceived().Subscribe(
        [&](const std::string& text, const std::string&, engine::LogType type) {
            if (type == engine::LogType::Error || type == engine::LogType::Assert || type == engine::LogType::Exception) {
                if (errors++ == 0) firstError = text;
            }
        });
    // The listener reads this frame's locals: it must go before they do, on every way out.
    struct Unsubscribe {
        decltype(token) t;
        ~Unsubscribe() { engine::Log::MessageReceived().Unsubscribe(t); }
    } unsubscribe{token};

    std::FILE* lines = std::fopen("/dev/null", "w");
    ASSERT_NE(lines, nullptr);
    app::AutoPlayer autoplay(lines);
    auto& physics = world.Get<engine::PhysicsWorld>();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    long warmRss = 0;
    int seen = 0;
    int nonFinite = 0;
    int64_t frames = 0;
    while (autoplay.LevelsFinished() < levels && std::chrono::steady_clock::now() < deadline) {
        autoplay.BeforeFrame(world);
        world.Frame(world.GetTime().FixedFrameTime());
        ++frames;
        if (frames % 30 == 0) nonFinite = std::max(nonFinite, physics.NonFiniteBodies());
        if (autoplay.LevelsFinished() == seen) continue;
        seen = autoplay.LevelsFinished();
        if (seen == warmUp) warmRss = ResidentBytes();
        if (verbose && seen % 250 == 0) {
            std::printf("soak: %d levels, resident %.1f MB\n", seen, double(ResidentBytes()) / (1 << 20));
            std::fflush(stdout);
        }
    }
    std::fclose(lines);
    const long endRss = ResidentBytes();
    const double growthMb = double(endRss - warmRss) / (1 << 20);
    RecordProperty("levels", seen);
    RecordProperty("frames", std::to_string(frames));
    RecordProperty("rssGrowthKb", std::to_string((endRss - warmRss) / 1024));
    if (verbose) std::printf("soak: %d levels in %lld frames; resident memory grew %.2f MB after level %d\n", seen,
                             (long long)frames, growthMb, warmUp);

    EXPECT_EQ(errors, 0) << "first: " << firstError;
    EXPECT_EQ(nonFinite, 0) << "bodies went non-finite in physics";
    ASSERT_GT(seen, kMeasuresMemory ? warmUp + 2 : 0)
        << "only " << seen << " levels in " << seconds << " s: the game got too slow to soak";
    if (kMeasuresMemory) { EXPECT_LT(growthMb, 5.0) << "resident memory grew from level " << warmUp << " to level " << seen; }
}

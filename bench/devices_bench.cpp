#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/analytics/analytics.h"
#include "engine/prefs/preferences.h"
#include "temp_dir.h"

// One save of the progress record to a file store: the cost a win or a level load pays (one
// transaction, synced to the disk).
static void BM_SaveProgressToFile(benchmark::State& state) {
    TempDir dir;
    engine::PreferenceStore store(dir.Path("prefs.db"));
    int32_t n = 0;
    for (auto _ : state) {
        ++n;
        store.SetInt("level", n);
        store.SetInt("money", n * 30);
        store.SetInt("isSound", n & 1);
        store.SetInt("isHaptic", 1 - (n & 1));
        if (!store.Save()) state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveProgressToFile)->Unit(benchmark::kMicrosecond);

// Reporting and flushing one level event, as each level start and finish does.
static void BM_ReportAndFlushLevelEvent(benchmark::State& state) {
    TempDir dir;
    engine::Analytics analytics(dir.Path("analytics.jsonl"));
    for (auto _ : state) {
        analytics.ReportEvent("level_finish", {{"level_loop", 0},
                                               {"time", 75.0f},
                                               {"level_count", 12},
                                               {"level_number", 0},
                                               {"level_name", std::string("Main")},
                                               {"result", std::string("win")}});
        if (!analytics.Flush()) state.SkipWithError("flush failed");
    }
}
BENCHMARK(BM_ReportAndFlushLevelEvent)->Unit(benchmark::kMicrosecond);

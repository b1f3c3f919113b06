// springfist_bench: every benchmark, then one table of the game's goals and what was measured.
// `--child=boot T0` and `--child=window T0` are the modes BM_Boot and BM_WindowedStart start
// this executable in: they print the time from the parent's clock reading T0 to the main screen
// (or the first presented frame) and exit. `--child=bare-window` is the bare GL window that
// BM_WindowedMemory measures beside the game.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game_bench.h"

namespace bench {
int BootChild(double t0);
int WindowChild(double t0);
int BareWindowChild();
void RegisterLevelBenchmarks(const std::vector<std::string>& heaviest);
void RegisterAutoplayBenchmarks(const std::vector<std::string>& heaviest);
void RegisterWindowBenchmarks();
std::vector<std::string>& HeaviestThree();
std::string& SelfPath();
std::string& GamePath() {
    static std::string path = SPRINGFIST_BINARY;
    return path;
}
}  // namespace bench

namespace {

struct Goal {
    const char* benchmark;  // name, or a prefix ending in '/'
    const char* counter;
    double limit;           // measured ≤ limit meets the goal
    const char* text;
    const char* beside = nullptr;  // a counter printed after the verdict, for comparison
    bool atLeast = false;          // measured ≥ limit meets the goal
};
const Goal kGoals[] = {
    {"BM_GameRagdolls/", "ratio", 1.05, "ratio <= 1.05 vs bare Bullet"},
    {"BM_GameRagdolls/120", "p99_ms", 8.3, "120 ragdolls: step p99 <= 8.3 ms"},
    {"BM_LevelFrame/", "p99_ms", 2.0, "frame p99 <= 2 ms"},
    {"BM_Animate", "median_ms", 0.3, "30 characters <= 0.3 ms/frame"},
    {"BM_Boot", "median_ms", 50, "headless boot <= 50 ms"},
    {"BM_WindowedStart", "median_ms", 150, "windowed start <= 150 ms"},
    {"BM_LevelLoad/", "median_ms", 15, "level load <= 15 ms"},
    {"BM_SteadyAllocations", "allocs_per_frame", 0, "0 allocations/frame"},
    {"BM_RenderSubmit", "p99_ms", 0.5, "submit p99 <= 0.5 ms"},
    {"BM_WindowedFrame", "median_ms", 8.3, "windowed frame median <= 8.3 ms", "bare_median_ms"},
    {"BM_WindowedFrame", "p99_ms", 12, "windowed frame p99 <= 12 ms", "bare_p99_ms"},
    {"BM_WindowedFrame", "cpu_ms_per_frame", 16, "windowed CPU <= 16 ms/frame", "bare_cpu_ms_per_frame"},
    {"BM_WindowedMemory", "game_share_mb", 25, "game over bare window <= 25 MB", "bare_rss_mb"},
    {"BM_CatchUpFrame", "max_ms", 8.3, "catch-up frame <= 8.3 ms"},
    {"BM_IdleCpu", "cores", 0.3, "idle main screen <= 0.3 cores"},
    {"BM_AutoplayThroughput", "x_real_time", 300, "autoplay >= 300x real time", nullptr, true},
    {"BM_AutoplayThroughput", "autoplay_share", 0.10, "automatic player <= 10% of frame", "physics_share"},
};

struct Row {
    std::string name;
    const Goal* goal;
    double value = NAN;
    double beside = NAN;
    bool failed = false;
};

class TableReporter : public benchmark::ConsoleReporter {
public:
    explicit TableReporter(OutputOptions options) : ConsoleReporter(options) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            const std::string name = r.benchmark_name();
            for (const Goal& g : kGoals) {
                const size_t n = std::strlen(g.benchmark);
                const bool prefix = g.benchmark[n - 1] == '/';
                // Google Benchmark adds "/iterations:N" and the like to the names.
                const bool match = name.rfind(g.benchmark, 0) == 0 && (prefix || name.size() == n || name[n] == '/');
                if (!match) continue;
                Row row{name, &g};
                row.failed = r.error_occurred;
                auto it = r.counters.find(g.counter);
                if (it != r.counters.end()) row.value = double(it->second);
                if (g.beside) {
                    auto b = r.counters.find(g.beside);
                    if (b != r.counters.end()) row.beside = double(b->second);
                }
                rows.push_back(row);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::vector<Row> rows;
};

// The output flags of Google Benchmark, read the way the library reads them (its own flag
// variables are not public): the environment first (BENCHMARK_FORMAT, BENCHMARK_COLOR,
// BENCHMARK_COUNTERS_TABULAR), then the last `--flag=value` on the command line.
struct OutputFlags {
    std::string format = "console";
    benchmark::ConsoleReporter::OutputOptions options = benchmark::ConsoleReporter::OO_None;
};

bool IsTrue(const std::string& v) {
    return v == "1" || v == "true" || v == "TRUE" || v == "True" || v == "yes" || v == "YES" || v == "Yes" ||
           v == "y" || v == "Y" || v == "t" || v == "T";
}

OutputFlags ReadOutputFlags(int argc, char** argv) {
    auto fromEnv = [](const char* name, const char* fallback) {
        const char* v = std::getenv(name);
        return std::string(v ? v : fallback);
    };
    OutputFlags f;
    f.format = fromEnv("BENCHMARK_FORMAT", "console");
    std::string color = fromEnv("BENCHMARK_COLOR", "auto");
    // The goal table's figures read best in columns: tabular unless asked otherwise.
    std::string tabular = fromEnv("BENCHMARK_COUNTERS_TABULAR", "true");
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto take = [&](const char* flag, std::string& out) {
            const std::string prefix = std::string("--") + flag + "=";
            if (a.rfind(prefix, 0) == 0) out = a.substr(prefix.size());
        };
        take("benchmark_format", f.format);
        take("benchmark_color", color);
        take("benchmark_counters_tabular", tabular);
    }
    // "auto" colours a terminal only, as the library does.
    const char* term = std::getenv("TERM");
    const bool terminal = isatty(STDOUT_FILENO) && term && std::strcmp(term, "dumb") != 0;
    const bool colored = color == "auto" ? terminal : IsTrue(color) || color == "force";
    int options = benchmark::ConsoleReporter::OO_None;
    if (colored) options |= benchmark::ConsoleReporter::OO_Color;
    if (IsTrue(tabular)) options |= benchmark::ConsoleReporter::OO_Tabular;
    f.options = benchmark::ConsoleReporter::OutputOptions(options);
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    bench::SelfPath() = n > 0 ? std::string(self, size_t(n)) : std::string(argv[0]);
    if (argc >= 3) engine::Log::SetStderr(true, engine::LogType::Warning);
    if (argc >= 3 && std::strcmp(argv[1], "--child=boot") == 0) return bench::BootChild(std::atof(argv[2]));
    if (argc >= 3 && std::strcmp(argv[1], "--child=window") == 0) return bench::WindowChild(std::atof(argv[2]));
    if (argc >= 2 && std::strcmp(argv[1], "--child=bare-window") == 0) return bench::BareWindowChild();

    // The game's log lines (level events, contact reports) would bury the figures.
    engine::Log::SetStderr(true, engine::LogType::Warning);
    const OutputFlags flags = ReadOutputFlags(argc, argv);  // before Initialize takes the flags out
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    {
        bench::BootedGame game;
        if (game.ok()) {
            const std::vector<std::string> heaviest = bench::HeaviestLevels(game);
            for (size_t i = 0; i < heaviest.size() && i < 3; ++i) bench::HeaviestThree().push_back(heaviest[i]);
        } else {
            std::fprintf(stderr, "springfist_bench: the game does not boot; the game benchmarks are skipped\n");
        }
    }
    bench::RegisterLevelBenchmarks(bench::HeaviestThree());
    bench::RegisterAutoplayBenchmarks(bench::HeaviestThree());
    bench::RegisterWindowBenchmarks();

    // The goal table follows the console's results only: with --benchmark_format=json or csv the
    // library's own reporter writes stdout, and nothing else does.
    if (flags.format != "console") {
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    }
    TableReporter reporter(flags.options);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    if (reporter.rows.empty()) return 0;
    std::printf("\n%-44s %-32s %12s  %s\n", "benchmark", "goal", "measured", "");
    for (const Row& r : reporter.rows) {
        char measured[64];
        if (r.failed || std::isnan(r.value)) {
            std::snprintf(measured, sizeof measured, "%12s", "error");
        } else {
            std::snprintf(measured, sizeof measured, "%12.3f", r.value);
        }
        const char* verdict = r.failed || std::isnan(r.value) ? "not measured"
                              : (r.goal->atLeast ? r.value >= r.goal->limit - 1e-12 : r.value <= r.goal->limit + 1e-12)
                                  ? "met"
                                  : "MISSED";
        char beside[64] = "";
        if (!std::isnan(r.beside)) std::snprintf(beside, sizeof beside, "  %s %.3f", r.goal->beside, r.beside);
        std::printf("%-44s %-32s %s  %s (%s)%s\n", r.name.c_str(), r.goal->text, measured, verdict, r.goal->counter, beside);
    }
    return 0;
}

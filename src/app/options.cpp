/*
 * Turns the words of a command line into an Options value, or into one sentence saying what is
 * wrong with them. ParseOptions feeds the words to getopt_long, which matches them against
 * kLongOptions and hands back a code; Apply checks the value for that code and stores it. The
 * first error ends the parse, so options beside a non-empty error may be only partly filled. Rules
 * that involve several options are checked after the last word, when their order no longer
 * matters. getopt_long keeps its position in process-wide variables, so two parses must not run at
 * the same time.
 */
#include "app/options.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "services/data/progress.h"

namespace app {
namespace {

// The largest window side: what an offscreen surface can hold, and more than any display shows.
// A larger window would take minutes and gigabytes for its first frame.
constexpr int kMaxWindowSide = 8192;

// Succeeds only when the number fills the whole string: from_chars stops at the first character it
// cannot use, so "10x" fails. An empty string, a leading space or '+', and a number too large for
// int fail too. For "10x" `out` has already become 10, so its value counts only after true.
bool ParseInt(const std::string& s, int& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

bool ParseDouble(const std::string& s, double& out) {
    try {
        size_t used = 0;
        out = std::stod(s, &used);
        // `used` is the count of characters read, so "1.5s" gives 3 of 4 and fails. stod also
        // reads "inf" and "nan"; they must stop here, because the range checks in Apply compare
        // with < and >, which are false for NaN and would let it through.
        return used == s.size() && std::isfinite(out);
    } catch (...) {
        // stod throws for text that is no number and for a number out of range; both end here.
        return false;
    }
}

}  // namespace

std::string Usage() {
    return "usage: springfist [options]\n"
           "  --headless             run without a window or devices (needs --frames or --seconds)\n"
           "  --frames N             headless: run N frames, then exit\n"
           "  --seconds S            headless: run S seconds of game time, then exit\n"
           "  --scene FILE           scene to load (default: scene.json in the game's content folder)\n"
           "  --data-dir DIR         where progress and analytics are stored\n"
           "                         (default $XDG_DATA_HOME/springfist or ~/.local/share/springfist)\n"
           "  --level N              start at level N\n"
           "  --mute                 no sound\n"
           "  --no-analytics         do not record analytics events\n"
           "  --screenshot FILE      write a PNG of the window at --at seconds, then exit\n"
           "  --at SECONDS           game time of the screenshot (default 0)\n"
           "  --size WxH             window size in pixels (default 540x960)\n"
           "  --autoplay             let the automatic player play\n"
           "  --seed N               random seed of the automatic player and the game (default 1)\n"
           "  --player NAME          the automatic player of --autoplay and --check-levels: expert\n"
           "                         (knows the game; the default) or newcomer (plays from the\n"
           "                         screen with a person's reaction, speed and aim)\n"
           "  --skill S              how well the automatic player plays, 0 (only taps buttons) to 1\n"
           "                         (its best; default 1)\n"
           "  --record FILE          write the run's input (pointer events by frame, seed, start level)\n"
           "  --replay FILE          play a recorded run back headless or in the window and check\n"
           "                         that it ends the same (exit 1 when it does not)\n"
           "  --check-levels         play every level template headless and print a table of wins,\n"
           "                         times and knock-outs; exit 1 when a level is never won at skill 1\n"
           "  --seeds N              --check-levels: runs per level (default 3), with seeds from --seed on\n"
           "  --levels A,B           --check-levels: only these templates (levels/start-1 or start-1)\n"
           "  --help                 show this text and exit\n"
           "  --version              print the version and exit\n"
           "An option's value follows it as the next word or after '=' (--frames=600).\n"
           "Exit status: 0 done, 1 the run failed, 2 a bad command line.\n";
}

namespace {

// The long options, one row each. `val` is the option's own code (letters for the short forms);
// getopt_long gives back the code and, for options with a value, the value in `optarg`. Both forms
// of a value work: `--frames 10` and `--frames=10`.
enum OptionCode : int {
    kHelp = 'h',
    kVersion = 'V',
    // Codes without a short form start above every character value, so they cannot collide with a
    // short option's letter or with the 1, ':' and '?' that getopt_long returns for its own
    // purposes.
    kHeadless = 256,
    kFrames,
    kSeconds,
    kScene,
    kDataDir,
    kLevel,
    kMute,
    kNoAnalytics,
    kScreenshot,
    kAt,
    kSize,
    kAutoplay,
    kSeed,
    kSkill,
    kPlayer,
    kRecord,
    kReplay,
    kCheckLevels,
    kSeeds,
    kLevels,
};

// getopt_long also accepts an abbreviation that fits one name only: --head means --headless, while
// --se fits seconds, seed and seeds and is refused. A name typed in full wins, so --seed is not
// confused with --seeds. The row of nulls marks the end.
constexpr option kLongOptions[] = {
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {"headless", no_argument, nullptr, kHeadless},
    {"frames", required_argument, nullptr, kFrames},
    {"seconds", required_argument, nullptr, kSeconds},
    {"scene", required_argument, nullptr, kScene},
    {"data-dir", required_argument, nullptr, kDataDir},
    {"level", required_argument, nullptr, kLevel},
    {"mute", no_argument, nullptr, kMute},
    {"no-analytics", no_argument, nullptr, kNoAnalytics},
    {"screenshot", required_argument, nullptr, kScreenshot},
    {"at", required_argument, nullptr, kAt},
    {"size", required_argument, nullptr, kSize},
    {"autoplay", no_argument, nullptr, kAutoplay},
    {"seed", required_argument, nullptr, kSeed},
    {"skill", required_argument, nullptr, kSkill},
    {"player", required_argument, nullptr, kPlayer},
    {"record", required_argument, nullptr, kRecord},
    {"replay", required_argument, nullptr, kReplay},
    {"check-levels", no_argument, nullptr, kCheckLevels},
    {"seeds", required_argument, nullptr, kSeeds},
    {"levels", required_argument, nullptr, kLevels},
    {nullptr, 0, nullptr, 0},
};

// What a missing value of each option should have been, for "--frames needs a number of frames".
const char* ValueName(int code) {
    switch (code) {
        case kFrames: return "a number of frames";
        case kSeconds: return "a number of seconds";
        case kScene: return "a scene file";
        case kDataDir: return "a directory";
        case kLevel: return "a level number";
        case kScreenshot: return "a PNG file name";
        case kAt: return "seconds";
        case kSize: return "WxH";
        case kSeed: return "a seed";
        case kSkill: return "a skill from 0 to 1";
        case kPlayer: return "expert or newcomer";
        case kRecord:
        case kReplay: return "a file name";
        case kSeeds: return "a number of seeds";
        case kLevels: return "template names";
        default: return "a value";
    }
}

std::string OptionName(int code) {
    for (const option& o : kLongOptions) {
        if (o.name && o.val == code) return std::string("--") + o.name;
    }
    return std::string("-") + static_cast<char>(code);
}

// Applies one option with its value (empty for options without one). Returns the error, or "".
std::string Apply(Options& o, int code, const std::string& v) {
    switch (code) {
        case kHelp: o.help = true; return "";
        case kVersion: o.version = true; return "";
        case kHeadless: o.headless = true; return "";
        case kFrames: {
            // The value goes through a local and the optional is set only when it is good, so a
            // set optional means that the option was given, even for --frames 0.
            int n = 0;
            if (!ParseInt(v, n) || n < 0) return "--frames: expected a whole number of frames >= 0, got '" + v + "'";
            o.frames = n;
            return "";
        }
        case kSeconds: {
            double s = 0;
            if (!ParseDouble(v, s) || s < 0) return "--seconds: expected seconds >= 0, got '" + v + "'";
            o.seconds = s;
            return "";
        }
        case kScene: o.scene = v; return "";
        case kDataDir:
            if (v.empty()) return "--data-dir: expected a directory, got an empty name";
            o.dataDir = v;
            return "";
        case kLevel: {
            int n = 0;
            if (!ParseInt(v, n) || n < 1 || n > Infrastructure::Progress::kMaxLevel) {
                return "--level: expected a level number from 1 to " +
                       std::to_string(Infrastructure::Progress::kMaxLevel) + ", got '" + v + "'";
            }
            o.level = n;
            return "";
        }
        case kMute: o.mute = true; return "";
        case kNoAnalytics: o.noAnalytics = true; return "";
        case kScreenshot: o.screenshot = v; return "";
        case kAt:
            if (!ParseDouble(v, o.screenshotAt) || o.screenshotAt < 0) return "--at: expected seconds >= 0, got '" + v + "'";
            return "";
        case kSize: {
            // Splits at the first x: "540x960" gives "540" and "960". With "540x" the second part
            // is an empty string, which ParseInt refuses, as it does the "2x3" left over from
            // "1x2x3".
            const size_t x = v.find('x');
            int w = 0, h = 0;
            // The test for npos has to come first, since npos + 1 wraps to 0. Width and height are
            // stored together once both are good. The limits in the message are plain text and
            // have to follow kMaxWindowSide when it changes.
            if (x == std::string::npos || !ParseInt(v.substr(0, x), w) || !ParseInt(v.substr(x + 1), h) || w < 64 ||
                h < 64 || w > kMaxWindowSide || h > kMaxWindowSide) {
                return "--size: expected WxH in pixels (each 64-8192), got '" + v + "'";
            }
            o.width = w;
            o.height = h;
            return "";
        }
        case kAutoplay: o.autoplay = true; return "";
        case kSeed: {
            int n = 0;
            if (!ParseInt(v, n) || n < 0) return "--seed: expected a whole number >= 0, got '" + v + "'";
            o.seed = n;
            return "";
        }
        case kSkill:
            if (!ParseDouble(v, o.skill) || o.skill < 0 || o.skill > 1) {
                return "--skill: expected a number from 0 to 1, got '" + v + "'";
            }
            return "";
        case kPlayer:
            if (v == "expert") {
                o.player = PlayerKind::Expert;
            } else if (v == "newcomer") {
                o.player = PlayerKind::Newcomer;
            } else {
                return "--player: expected expert or newcomer, got '" + v + "'";
            }
            return "";
        case kRecord:
        case kReplay:
            if (v.empty()) return OptionName(code) + ": expected a file name, got an empty name";
            (code == kRecord ? o.record : o.replay) = v;
            return "";
        case kCheckLevels: o.checkLevels = true; return "";
        case kSeeds:
            if (!ParseInt(v, o.seeds) || o.seeds < 1 || o.seeds > 1000) {
                return "--seeds: expected a whole number from 1 to 1000, got '" + v + "'";
            }
            return "";
        case kLevels: {
            o.onlyLevels.clear();
            size_t start = 0;
            while (start <= v.size()) {
                // min turns the npos after the last comma into the end of the text, so the last
                // name needs no extra case. For "a,,b" the pieces end at 1, 2 and 4: "a" and "b"
                // are kept, the empty one is skipped, and start = 5 ends the loop. Commas alone
                // leave the list empty, which is an error because an empty list stands for all
                // templates.
                const size_t comma = std::min(v.find(',', start), v.size());
                if (comma > start) o.onlyLevels.push_back(v.substr(start, comma - start));
                start = comma + 1;
            }
            if (o.onlyLevels.empty()) return "--levels: expected template names separated by commas, got '" + v + "'";
            return "";
        }
        default: return "unknown option '" + OptionName(code) + "'";
    }
}

}  // namespace

const char* Version() { return SPRINGFIST_VERSION; }

ParseResult ParseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;

    // getopt_long wants a C argv with the program's name first; it only reorders the pointers.
    std::vector<std::string> storage;
    storage.reserve(args.size() + 1);
    storage.push_back("springfist");
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers are taken only once `storage` has its final size. Growing it later could move
    // the strings, and short ones keep their characters inside the string object, so the pointers
    // would dangle.
    for (std::string& a : storage) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(storage.size());

    // "-" returns words that are not options in order (code 1) instead of moving them to the end;
    // ":" reports a missing value as ':' instead of '?'. opterr = 0: the caller prints the error.
    // optind = 0 starts a fresh scan, so the function can be called more than once.
    opterr = 0;
    optind = 0;
    for (;;) {
        // Noted before the call, because getopt_long moves optind past what it reads. A fresh scan
        // has optind at 0 but reads from index 1, behind the program's name. The index also fits
        // `storage`, since the leading "-" keeps argv in order.
        const int before = optind == 0 ? 1 : optind;
        const int code = getopt_long(argc, argv.data(), "-:hV", kLongOptions, nullptr);
        if (code == -1) break;
        // The word getopt_long just read (for "--bogus=1", the whole word).
        const std::string word = before < argc ? storage[static_cast<size_t>(before)] : std::string();
        if (code == 1) {
            r.error = "unknown option '" + std::string(optarg) + "'";
            return r;
        }
        if (code == ':') {
            r.error = OptionName(optopt) + " needs " + ValueName(optopt);
            return r;
        }
        if (code == '?') {
            // A known option given a value it does not take, an ambiguous abbreviation, or nothing we know.
            const size_t eq = word.find('=');
            // For a known long option with an unwanted value optopt is the option's code; for an
            // unknown or ambiguous long name it is 0. So --mute=1 is reported as --mute, while
            // --bogus=1 goes to the other branch. The test for two dashes keeps out short options,
            // where optopt is the unknown letter.
            if (optopt != 0 && eq != std::string::npos && word.compare(0, 2, "--") == 0) {
                r.error = OptionName(optopt) + " takes no value, got '" + word + "'";
            } else {
                r.error = "unknown option '" + word + "'";
            }
            return r;
        }
        r.error = Apply(o, code, optarg ? std::string(optarg) : std::string());
        if (!r.error.empty()) return r;
    }
    // Words after "--" are not options either.
    if (optind < argc) {
        // getopt_long stops at "--" and leaves optind on the word after it, so "--mute -- extra"
        // reports extra. A lone "--" at the end passes.
        r.error = "unknown option '" + storage[static_cast<size_t>(optind)] + "'";
        return r;
    }
    // Asking for help or the version skips the checks below, so --help --frames 5 is accepted; a
    // bad value found by the loop is still an error.
    if (o.help || o.version) return r;
    // One chain, so only the first broken rule is reported. The optionals are tested for being
    // set, not for their number: --headless --frames 0 is a complete command. A headless replay
    // needs neither --frames nor --seconds, but giving either still requires --headless.
    if (!o.replay.empty() && (o.autoplay || !o.record.empty() || o.checkLevels)) {
        r.error = "--replay plays a recorded run: it takes no --autoplay, --record or --check-levels";
    } else if (o.checkLevels && (!o.record.empty() || o.frames || o.seconds || !o.screenshot.empty())) {
        r.error = "--check-levels runs on its own: it takes no --record, --frames, --seconds or --screenshot";
    } else if (o.checkLevels && o.seed && *o.seed > std::numeric_limits<int>::max() - (o.seeds - 1)) {
        // The last seed is seed + seeds - 1. The test subtracts from the largest int instead of
        // adding, because the sum itself could overflow: with 3 seeds the limit is 2147483645, so
        // seed 2147483646 is refused.
        r.error = "--check-levels: --seed " + std::to_string(*o.seed) + " with --seeds " + std::to_string(o.seeds) +
                  " goes past the largest seed, " + std::to_string(std::numeric_limits<int>::max());
    } else if ((!o.onlyLevels.empty()) && !o.checkLevels) {
        r.error = "--levels needs --check-levels";
    } else if (o.headless && !o.frames && !o.seconds && o.replay.empty() && !o.checkLevels) {
        r.error = "--headless needs --frames N or --seconds S";
    } else if (!o.headless && (o.frames || o.seconds)) {
        r.error = "--frames and --seconds need --headless";
    }
    return r;
}

}  // namespace app

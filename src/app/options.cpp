#include "app/options.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <string>

#include "services/data/progress.h"

namespace app {
namespace {

bool ParseInt(const std::string& s, int& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

bool ParseDouble(const std::string& s, double& out) {
    try {
        size_t used = 0;
        out = std::stod(s, &used);
        return used == s.size() && std::isfinite(out);
    } catch (...) {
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
           "  --seeds N              --check-levels: runs per level, with seeds 1 to N (default 3)\n"
           "  --levels A,B           --check-levels: only these templates (levels/start-1 or start-1)\n"
           "  --help                 show this text\n";
}

ParseResult ParseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* what) -> const std::string* {
            if (i + 1 >= args.size()) {
                r.error = a + " needs " + what;
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--frames") {
            const std::string* v = value("a number of frames");
            if (!v) return r;
            int n = 0;
            if (!ParseInt(*v, n) || n < 0) {
                r.error = "--frames: expected a whole number of frames >= 0, got '" + *v + "'";
                return r;
            }
            o.frames = n;
        } else if (a == "--seconds") {
            const std::string* v = value("a number of seconds");
            if (!v) return r;
            double s = 0;
            if (!ParseDouble(*v, s) || s < 0) {
                r.error = "--seconds: expected seconds >= 0, got '" + *v + "'";
                return r;
            }
            o.seconds = s;
        } else if (a == "--scene") {
            const std::string* v = value("a scene file");
            if (!v) return r;
            o.scene = *v;
        } else if (a == "--data-dir") {
            const std::string* v = value("a directory");
            if (!v) return r;
            if (v->empty()) {
                r.error = "--data-dir: expected a directory, got an empty name";
                return r;
            }
            o.dataDir = *v;
        } else if (a == "--level") {
            const std::string* v = value("a level number");
            if (!v) return r;
            int n = 0;
            if (!ParseInt(*v, n) || n < 1 || n > Infrastructure::Progress::kMaxLevel) {
                r.error = "--level: expected a level number from 1 to " +
                          std::to_string(Infrastructure::Progress::kMaxLevel) + ", got '" + *v + "'";
                return r;
            }
            o.level = n;
        } else if (a == "--mute") {
            o.mute = true;
        } else if (a == "--no-analytics") {
            o.noAnalytics = true;
        } else if (a == "--screenshot") {
            const std::string* v = value("a PNG file name");
            if (!v) return r;
            o.screenshot = *v;
        } else if (a == "--at") {
            const std::string* v = value("seconds");
            if (!v) return r;
            if (!ParseDouble(*v, o.screenshotAt) || o.screenshotAt < 0) {
                r.error = "--at: expected seconds >= 0, got '" + *v + "'";
                return r;
            }
        } else if (a == "--size") {
            const std::string* v = value("WxH");
            if (!v) return r;
            const size_t x = v->find('x');
            int w = 0, h = 0;
            if (x == std::string::npos || !ParseInt(v->substr(0, x), w) || !ParseInt(v->substr(x + 1), h) || w < 64 ||
                h < 64 || w > 16384 || h > 16384) {
                r.error = "--size: expected WxH in pixels (each 64-16384), got '" + *v + "'";
                return r;
            }
            o.width = w;
            o.height = h;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--seed") {
            const std::string* v = value("a seed");
            if (!v) return r;
            int n = 0;
            if (!ParseInt(*v, n) || n < 0) {
                r.error = "--seed: expected a whole number >= 0, got '" + *v + "'";
                return r;
            }
            o.seed = n;
        } else if (a == "--skill") {
            const std::string* v = value("a skill from 0 to 1");
            if (!v) return r;
            if (!ParseDouble(*v, o.skill) || o.skill < 0 || o.skill > 1) {
                r.error = "--skill: expected a number from 0 to 1, got '" + *v + "'";
                return r;
            }
        } else if (a == "--player") {
            const std::string* v = value("expert or newcomer");
            if (!v) return r;
            if (*v == "expert") {
                o.player = PlayerKind::Expert;
            } else if (*v == "newcomer") {
                o.player = PlayerKind::Newcomer;
            } else {
                r.error = "--player: expected expert or newcomer, got '" + *v + "'";
                return r;
            }
        } else if (a == "--record" || a == "--replay") {
            const std::string* v = value("a file name");
            if (!v) return r;
            if (v->empty()) {
                r.error = a + ": expected a file name, got an empty name";
                return r;
            }
            (a == "--record" ? o.record : o.replay) = *v;
        } else if (a == "--check-levels") {
            o.checkLevels = true;
        } else if (a == "--seeds") {
            const std::string* v = value("a number of seeds");
            if (!v) return r;
            if (!ParseInt(*v, o.seeds) || o.seeds < 1 || o.seeds > 1000) {
                r.error = "--seeds: expected a whole number from 1 to 1000, got '" + *v + "'";
                return r;
            }
        } else if (a == "--levels") {
            const std::string* v = value("template names");
            if (!v) return r;
            o.onlyLevels.clear();
            size_t start = 0;
            while (start <= v->size()) {
                const size_t comma = std::min(v->find(',', start), v->size());
                if (comma > start) o.onlyLevels.push_back(v->substr(start, comma - start));
                start = comma + 1;
            }
            if (o.onlyLevels.empty()) {
                r.error = "--levels: expected template names separated by commas, got '" + *v + "'";
                return r;
            }
        } else {
            r.error = "unknown option '" + a + "'";
            return r;
        }
    }
    if (o.help) return r;
    if (!o.replay.empty() && (o.autoplay || !o.record.empty() || o.checkLevels)) {
        r.error = "--replay plays a recorded run: it takes no --autoplay, --record or --check-levels";
    } else if (o.checkLevels && (!o.record.empty() || o.frames || o.seconds || !o.screenshot.empty())) {
        r.error = "--check-levels runs on its own: it takes no --record, --frames, --seconds or --screenshot";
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

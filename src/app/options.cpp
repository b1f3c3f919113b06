#include "app/options.h"

#include <charconv>
#include <cmath>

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
           "  --scene FILE           scene to load (default content/scene.json)\n"
           "  --data-dir DIR         where progress and analytics are stored\n"
           "                         (default $XDG_DATA_HOME/springfist or ~/.local/share/springfist)\n"
           "  --level N              start at level N\n"
           "  --mute                 no sound\n"
           "  --no-analytics         do not record analytics events\n"
           "  --screenshot FILE      write a PNG of the window at --at seconds, then exit\n"
           "  --at SECONDS           game time of the screenshot (default 0)\n"
           "  --size WxH             window size in pixels (default 540x960)\n"
           "  --autoplay             let the automatic player play\n"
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
            if (!ParseInt(*v, n) || n < 1) {
                r.error = "--level: expected a level number >= 1, got '" + *v + "'";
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
        } else {
            r.error = "unknown option '" + a + "'";
            return r;
        }
    }
    if (o.headless && !o.frames && !o.seconds && !o.help) {
        r.error = "--headless needs --frames N or --seconds S";
    } else if (!o.headless && (o.frames || o.seconds)) {
        r.error = "--frames and --seconds need --headless";
    }
    return r;
}

}  // namespace app

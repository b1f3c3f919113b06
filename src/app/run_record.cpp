/*
 * Stores a run as a text file with one entry per line, a key and its values, and reads it back.
 * Save writes the header, the start state, frame times, events and the frame count, then the
 * results and end state; Load takes entries by key and checks values as it goes. Frame times are
 * kept only where they change, and FrameSeconds fills the gaps, which depends on ascending frame
 * numbers. Load empties the record before it parses, and a failure can leave it partly filled, so
 * its contents count only on success.
 */
#include "app/run_record.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace app {

namespace {

constexpr const char* kHeader = "springfist-run 1";
// A long run's record stays far below these: a 20-minute run with the finger moving in every frame
// is about 5 MB. Anything larger (a device, a stray file) is refused before it fills the memory.
constexpr size_t kMaxRecordBytes = size_t(64) << 20;
// About 23 hours of frames at 120 a second; a larger count would replay for days.
constexpr int64_t kMaxFrames = 10'000'000;

const char* TypeName(engine::InputEvent::Type t) {
    using T = engine::InputEvent::Type;
    // These names are part of the file format and have to match the table in TypeFromName; a type
    // added to one only would not survive a save and load.
    switch (t) {
        case T::PointerDown: return "down";
        case T::PointerMove: return "move";
        case T::PointerUp: return "up";
        case T::Hover: return "hover";
        case T::KeyDown: return "keydown";
        case T::KeyUp: return "keyup";
        case T::Resize: return "resize";
        case T::FocusLost: return "focuslost";
        case T::FocusGained: return "focusgained";
    }
    return "hover";
}

bool TypeFromName(const std::string& s, engine::InputEvent::Type& out) {
    using T = engine::InputEvent::Type;
    const struct {
        const char* name;
        T type;
    } table[] = {{"down", T::PointerDown}, {"move", T::PointerMove}, {"up", T::PointerUp}, {"hover", T::Hover},
                 {"keydown", T::KeyDown},  {"keyup", T::KeyUp},     {"resize", T::Resize},
                 {"focuslost", T::FocusLost}, {"focusgained", T::FocusGained}};
    for (const auto& e : table) {
        if (s == e.name) {
            out = e.type;
            return true;
        }
    }
    return false;
}

// Floats written with 9 significant digits read back to the same bits.
std::string F(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.9g", double(v));
    return b;
}

}  // namespace

float RunRecord::FrameSeconds(int64_t frame) const {
    float s = 1.0f / 60.0f;
    // An entry holds from its frame until the next one. With entries {0, 0.016} and {100, 0.033}
    // frame 99 gives 0.016 and frame 100 gives 0.033. Frames before the first entry, or all of
    // them when there is none, get 1/60. The early break relies on ascending frames.
    for (const FrameTime& t : frameTimes) {
        if (t.frame > frame) break;
        s = t.seconds;
    }
    return s;
}

void RunRecord::AddFrameTime(int64_t frame, float seconds) {
    // Only a change is stored: 0.016 for frames 0 to 2 and 0.02 from frame 3 give two entries.
    // Frames have to be passed in ascending order; nothing checks it here, but Load refuses a file
    // that breaks it.
    if (!frameTimes.empty() && frameTimes.back().seconds == seconds) return;
    frameTimes.push_back({frame, seconds});
}

engine::Result<void> RunRecord::Save(const std::string& path) const {
    std::ofstream out(path, std::ios::trunc);
    if (!out) {
        return engine::Result<void>::Fail(path + ": cannot write the run record");
    }
    out << kHeader << "\n";
    out << "seed " << seed << "\n";
    out << "start-level " << startLevel << "\n";
    out << "start-money " << startMoney << "\n";
    out << "screen " << width << " " << height << "\n";
    for (const FrameTime& t : frameTimes) out << "dt " << t.frame << " " << F(t.seconds) << "\n";
    for (const Event& e : events) {
        out << "event " << e.frame << " " << TypeName(e.event.type);
        using T = engine::InputEvent::Type;
        if (e.event.type == T::KeyDown || e.event.type == T::KeyUp) {
            out << " " << engine::KeyName(e.event.key);
        } else if (e.event.type == T::FocusLost || e.event.type == T::FocusGained) {
            // the event is all there is
        } else {
            // A resize has no finger, so it is written as 'event 12 resize 1080 1920' where a move
            // is 'event 12 move 0 100.5 200'. Load reads by the same rule.
            if (e.event.type != T::Resize) out << " " << e.event.finger;
            out << " " << F(e.event.position.x) << " " << F(e.event.position.y);
        }
        out << "\n";
    }
    out << "frames " << frames << "\n";
    for (const std::string& r : results) out << "result " << r << "\n";
    out << "end-level " << endLevel << "\n";
    out << "end-money " << endMoney << "\n";
    // Pushes out the buffered text first, so that a full disk shows up in the test below and not
    // after success was returned.
    out.flush();
    if (!out) {
        return engine::Result<void>::Fail(path + ": cannot write the run record");
    }
    return {};
}

engine::Result<void> RunRecord::Load(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return engine::Result<void>::Fail(path + ": cannot read the run record");
    }
    *this = RunRecord();
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& what) {
        return engine::Result<void>::Fail(path + ":" + std::to_string(lineNo) + ": " + what);
    };
    // The header is read on its own, so that what is not a record at all (a device that never
    // ends, a binary file) is refused after a few bytes.
    const std::string header = std::string(kHeader) + "\n";
    // The newline is part of the comparison, so a file with \r\n line ends is refused. For a file
    // shorter than the header the resize cuts the line to what was read, and the comparison fails.
    line.assign(header.size(), '\0');
    file.read(line.data(), std::streamsize(header.size()));
    line.resize(size_t(file.gcount()));
    if (line != header) {
        lineNo = 1;
        return fail(std::string("expected the header '") + kHeader + "'");
    }
    std::string text;
    char chunk[1 << 16];
    // The last chunk is usually partial: read then reports failure, yet gcount is above 0 and its
    // bytes must be kept. The next pass reads 0 bytes and ends the loop. With the size test after
    // each chunk, at most one 64 KB chunk is held beyond the limit.
    while (file.read(chunk, sizeof(chunk)) || file.gcount() > 0) {
        text.append(chunk, size_t(file.gcount()));
        if (text.size() > kMaxRecordBytes) {
            *this = RunRecord();
            return engine::Result<void>::Fail(path + ": larger than " + std::to_string(kMaxRecordBytes >> 20) + " MB, which no run record is");
        }
    }
    std::istringstream in(std::move(text));
    lineNo = 1;
    bool sawFrames = false;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty()) continue;
        std::istringstream s(line);
        std::string key;
        s >> key;
        auto finite = [](float v) { return std::isfinite(v); };
        if (key == "seed") {
            if (!(s >> seed)) return fail("expected 'seed N'");
        } else if (key == "start-level") {
            if (!(s >> startLevel) || startLevel < 1) return fail("expected 'start-level N' with N >= 1");
        } else if (key == "start-money") {
            if (!(s >> startMoney)) return fail("expected 'start-money N'");
        } else if (key == "screen") {
            if (!(s >> width >> height) || width < 1 || height < 1 || width > 16384 || height > 16384)
                return fail("expected 'screen W H' in pixels");
        } else if (key == "dt") {
            FrameTime t;
            if (!(s >> t.frame >> t.seconds) || t.frame < 0 || !finite(t.seconds) || t.seconds < 0 || t.seconds > 1)
                return fail("expected 'dt FRAME SECONDS' with 0 <= SECONDS <= 1");
            if (!frameTimes.empty() && t.frame <= frameTimes.back().frame) return fail("frame times out of order");
            frameTimes.push_back(t);
        } else if (key == "event") {
            Event e;
            std::string type;
            if (!(s >> e.frame >> type) || e.frame < 0 || !TypeFromName(type, e.event.type))
                return fail("expected 'event FRAME down|move|up|hover|keydown|keyup|resize|focuslost|focusgained ...'");
            // Equal frames are allowed here, unlike for dt, since several events can fall in one
            // frame; they keep their order in the file.
            if (!events.empty() && e.frame < events.back().frame) return fail("events out of frame order");
            using T = engine::InputEvent::Type;
            if (e.event.type == T::KeyDown || e.event.type == T::KeyUp) {
                std::string key;
                if (!(s >> key) || (e.event.key = engine::KeyFromName(key)) == engine::Key::None)
                    return fail("expected a key name");
            } else if (e.event.type == T::FocusLost || e.event.type == T::FocusGained) {
                // nothing follows
            } else {
                if (e.event.type != T::Resize && (!(s >> e.event.finger) || e.event.finger < 0 || e.event.finger > 64))
                    return fail("expected a finger number from 0 to 64");
                if (!(s >> e.event.position.x >> e.event.position.y) || !finite(e.event.position.x) ||
                    !finite(e.event.position.y))
                    return fail("expected a position X Y in pixels");
            }
            events.push_back(e);
        } else if (key == "frames") {
            if (!(s >> frames) || frames < 0 || frames > kMaxFrames)
                return fail("expected 'frames N' with 0 <= N <= " + std::to_string(kMaxFrames));
            // A flag is needed because 0 frames is a valid count. Save writes this line after the
            // last event, so without it events may be missing too.
            sawFrames = true;
        } else if (key == "result") {
            std::string rest;
            // ws drops the space after the key, and getline keeps the spaces inside the text, so a
            // result may be several words long.
            std::getline(s >> std::ws, rest);
            results.push_back(rest);
        } else if (key == "end-level") {
            if (!(s >> endLevel)) return fail("expected 'end-level N'");
        } else if (key == "end-money") {
            if (!(s >> endMoney)) return fail("expected 'end-money N'");
        } else {
            return fail("unknown entry '" + key + "'");
        }
    }
    if (!sawFrames) {
        return engine::Result<void>::Fail(path + ": the record ends before its 'frames' line (was the run cut short?)");
    }
    return {};
}

}  // namespace app

/*
 * Turns named events into JSON lines and appends them in batches to a file. ReportEvent stamps
 * each event and puts it in two bounded queues, one kept for inspection and one waiting to be
 * written. Flush serialises the waiting queue through JsonLine, writes it as one block, and
 * decides from how far the write got whether those events are kept or let go. AnalyticsSystem owns
 * the instance for a world and flushes it once more when the world ends.
 */
#include "engine/analytics/analytics.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "engine/core/log.h"

namespace fs = std::filesystem;

namespace engine {
namespace {

void AppendJsonString(std::string& out, const std::string& s) {
    out += '"';
    for (unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    out += fmt::format("\\u{:04x}", c);
                } else {
                    out += char(c);
                }
        }
    }
    out += '"';
}

void AppendValue(std::string& out, const AnalyticsValue& v) {
    if (const int32_t* i = std::get_if<int32_t>(&v)) {
        out += std::to_string(*i);
    } else if (const float* f = std::get_if<float>(&v)) {
        if (!std::isfinite(*f)) {
            out += "null";  // JSON has no infinities or NaN
            return;
        }
        // Shortest text that reads back as the same float; a float keeps its point so that it
        // stays apart from an integer in the file.
        std::string text = fmt::format("{}", *f);
        // 75.0f formats as "75" and becomes "75.0"; 0.5 and 1e+20 already show that they are
        // floats.
        if (text.find_first_of(".e") == std::string::npos) text += ".0";
        out += text;
    } else {
        AppendJsonString(out, std::get<std::string>(v));
    }
}

std::string IsoUtc(int64_t seconds) {
    const std::time_t t = std::time_t(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

}  // namespace

// Going through Add keeps keys unique even within one list: a=1, b=2, a=3 ends as a=3, b=2.
AnalyticsParameters::AnalyticsParameters(std::initializer_list<Item> items) {
    for (const Item& i : items) Add(i.first, i.second);
}

void AnalyticsParameters::Add(const std::string& key, AnalyticsValue value) {
    for (Item& i : items_) {
        if (i.first == key) {
            i.second = std::move(value);
            return;
        }
    }
    items_.emplace_back(key, std::move(value));
}

Analytics::Analytics(std::string file)
    : file_(std::move(file)), clock_([] { return int64_t(std::time(nullptr)); }) {}

void Analytics::ReportEvent(std::string name, AnalyticsParameters parameters) {
    AnalyticsEvent e{std::move(name), clock_(), std::move(parameters)};
    if (reported_.size() >= kMaxReported) reported_.pop_front();
    // Copied here, because the same event is moved into the waiting queue at the end.
    reported_.push_back(e);
    if (pending_.size() >= kMaxPending) {
        // The file has not been writable for a long while: keep the newest events.
        if (dropped_++ == 0) {
            Log::Warning("Analytics: {} cannot be written and {} events are waiting; dropping the oldest", file_, kMaxPending);
        }
        pending_.pop_front();
    }
    pending_.push_back(std::move(e));
}

// Line breaks inside names and text are escaped, so an event can't spread over two lines of the
// file.
std::string Analytics::JsonLine(const AnalyticsEvent& event) {
    std::string out = "{\"name\":";
    AppendJsonString(out, event.name);
    out += ",\"time\":\"" + IsoUtc(event.utcSeconds) + "\",\"parameters\":{";
    bool first = true;
    for (const auto& [key, value] : event.parameters) {
        if (!first) out += ',';
        first = false;
        AppendJsonString(out, key);
        out += ':';
        AppendValue(out, value);
    }
    out += "}}";
    return out;
}

// A false result doesn't by itself mean the events are still held: they stay if no byte was
// written, but are cleared if part of the batch went out.
bool Analytics::Flush() {
    if (pending_.empty()) return true;
    if (file_.empty()) {
        pending_.clear();
        return true;
    }
    std::string text;
    for (const AnalyticsEvent& e : pending_) text += JsonLine(e) + '\n';

    std::error_code ec;
    const fs::path dir = fs::path(file_).parent_path();
    // The error code isn't checked here: if the folder is still missing, open fails next and
    // supplies the message.
    if (!dir.empty()) fs::create_directories(dir, ec);
    // One append of whole lines: a crash can cut the last line short but never mixes lines.
    const int fd = open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    std::string error;
    if (fd < 0) {
        error = std::strerror(errno);
    } else {
        size_t done = 0;
        // write may accept fewer bytes than asked: if it takes 600 of 1000, the next pass sends
        // the remaining 400. An interrupted call is simply repeated.
        while (done < text.size()) {
            const ssize_t n = write(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                error = std::strerror(errno);
                break;
            }
            done += size_t(n);
        }
        // close can report a late write error; an earlier error takes precedence, being nearer the
        // cause.
        if (close(fd) != 0 && error.empty()) error = std::strerror(errno);
        if (!error.empty() && done > 0) {
            // Part of the batch reached the file; sending it again would duplicate those events.
            Log::Warning("Analytics: could not finish writing {} ({}); some events may be cut short", file_, error);
            pending_.clear();
            return false;
        }
    }
    if (!error.empty()) {
        Log::Warning("Analytics: could not write {} ({}); keeping {} event(s) buffered", file_, error, pending_.size());
        return false;
    }
    pending_.clear();
    // Lets ReportEvent warn again if the queue overflows later.
    dropped_ = 0;
    return true;
}

// With analytics off the instance stays null. An empty data directory gives an empty file name,
// which Flush treats as memory only.
AnalyticsSystem::AnalyticsSystem(World& world) : System(world) {
    if (!world.Options().analytics) return;
    const std::string& dir = world.Options().dataDir;
    instance_ = std::make_unique<Analytics>(dir.empty() ? std::string() : (fs::path(dir) / "analytics.jsonl").string());
}

void AnalyticsSystem::OnWorldEnding() {
    if (instance_) instance_->Flush();
}

}  // namespace engine

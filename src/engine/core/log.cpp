/*
 * Sends each log line first to stderr, if it is severe enough, and then to the subscribers of one
 * process-wide event, whatever the stderr settings are. Formatted lines are built in a stack
 * buffer where they fit and take the same path. A capture is one such subscriber, collecting lines
 * from its construction to its destruction.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <string>

namespace engine {
namespace {
bool g_stderrOn = true;
LogType g_stderrMinimum = LogType::Log;

// Errors, asserts and exceptions rank equally, so a minimum of Error still lets asserts through.
int Severity(LogType t) {
    switch (t) {
        case LogType::Log: return 0;
        case LogType::Warning: return 1;
        default: return 2;
    }
}
}  // namespace

const char* LogTypeName(LogType type) {
    switch (type) {
        case LogType::Error: return "Error";
        case LogType::Assert: return "Assert";
        case LogType::Warning: return "Warning";
        case LogType::Log: return "Log";
        case LogType::Exception: return "Exception";
    }
    return "Log";
}

Event<const std::string&, const std::string&, LogType>& Log::MessageReceived() {
    // Built on first use, so static initializers elsewhere can already subscribe.
    static Event<const std::string&, const std::string&, LogType> event;
    return event;
}

namespace {
// The subscribers take the line as std::string: each thread keeps a few strings with room for
// a usual line, one per depth of nested logging (a subscriber that logs), so that handing a
// line over does not allocate. Deeper nesting uses strings of its own.
constexpr int kLineDepths = 4;
constexpr size_t kLineBytes = 512;

struct LineStrings {
    std::string text[kLineDepths];
    std::string stack[kLineDepths];
    int depth = 0;
    LineStrings() {
        for (int i = 0; i < kLineDepths; ++i) {
            text[i].reserve(kLineBytes);
            stack[i].reserve(kLineBytes);
        }
    }
};
thread_local LineStrings t_lines;
}  // namespace

void Log::Write(LogType type, std::string_view text, std::string_view stackTrace) {
    if (g_stderrOn && Severity(type) >= Severity(g_stderrMinimum)) {
        if (type == LogType::Log) {
            std::fprintf(stderr, "%.*s\n", int(text.size()), text.data());
        } else {
            std::fprintf(stderr, "[%s] %.*s\n", LogTypeName(type), int(text.size()), text.data());
        }
    }
    LineStrings& lines = t_lines;
    // Depths 0 to 3 use the kept strings; a fifth nested write finds depth at 4 and allocates its
    // own.
    if (lines.depth >= kLineDepths) {
        const std::string t(text), s(stackTrace);
        MessageReceived().Invoke(t, s, type);
        return;
    }
    // Gives the slot back even when a subscriber throws; otherwise this thread would lose one for
    // good.
    struct Depth {
        int& depth;
        ~Depth() { --depth; }
    } depth{lines.depth};
    // Subscribers of an outer write may still be reading slot 0, so a write nested in it fills
    // slot 1.
    const int d = lines.depth++;
    lines.text[d].assign(text);
    lines.stack[d].assign(stackTrace);
    MessageReceived().Invoke(lines.text[d], lines.stack[d], type);
}

void Log::WriteFormatted(LogType type, fmt::string_view format, fmt::format_args args) {
    char buffer[1024];
    const auto result = fmt::vformat_to_n(buffer, sizeof buffer, format, args);
    // The size is that of the whole text, even if it was cut: 1024 bytes fit exactly, as no
    // terminator is needed, while 1025 are formatted again into a string.
    if (result.size <= sizeof buffer) {
        Write(type, std::string_view(buffer, result.size));
    } else {
        Write(type, fmt::vformat(format, args));
    }
}

void Log::SetStderr(bool on, LogType minimum) {
    g_stderrOn = on;
    g_stderrMinimum = minimum;
}

LogCapture::LogCapture() {
    // The listener holds this object's address, so the capture must stay in place until its
    // destructor unsubscribes.
    token_ = Log::MessageReceived().Subscribe(
        [this](const std::string& text, const std::string&, LogType type) { lines_.push_back({text, type}); });
}

LogCapture::~LogCapture() { Log::MessageReceived().Unsubscribe(token_); }

bool LogCapture::Contains(std::string_view fragment) const {
    for (const auto& l : lines_) {
        if (l.text.find(fragment) != std::string::npos) return true;
    }
    return false;
}

int LogCapture::Count(LogType type) const {
    int n = 0;
    for (const auto& l : lines_) n += l.type == type;
    return n;
}

}  // namespace engine

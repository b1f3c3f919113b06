#pragma once
// The log: plain lines with a type, sent to subscribers (the on-screen log, tests) and to stderr.
// It is process-wide, like the standard error stream it writes to; worlds share it.

#include <fmt/format.h>

#include <string>
#include <string_view>

#include "engine/core/event.h"

namespace engine {

enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

/// Name of a log type, as printed ("Error", "Warning", ...).
const char* LogTypeName(LogType type);

class Log {
public:
    /// Raised for every message: text, stack trace (may be empty), type.
    static Event<const std::string&, const std::string&, LogType>& MessageReceived();

    /// Sends one message to the subscribers and, when enabled, to stderr.
    static void Write(LogType type, std::string_view text, std::string_view stackTrace = {});

    // The lines are formatted into a buffer on the stack (a longer line goes through the heap),
    // so that logging while a level plays does not allocate.
    template <class... A> static void Info(fmt::format_string<A...> f, A&&... a) {
        WriteFormatted(LogType::Log, f, fmt::make_format_args(a...));
    }
    template <class... A> static void Warning(fmt::format_string<A...> f, A&&... a) {
        WriteFormatted(LogType::Warning, f, fmt::make_format_args(a...));
    }
    template <class... A> static void Error(fmt::format_string<A...> f, A&&... a) {
        WriteFormatted(LogType::Error, f, fmt::make_format_args(a...));
    }
    template <class... A> static void Exception(fmt::format_string<A...> f, A&&... a) {
        WriteFormatted(LogType::Exception, f, fmt::make_format_args(a...));
    }
    /// Logs an Assert message when `condition` is false.
    template <class... A> static void Assert(bool condition, fmt::format_string<A...> f, A&&... a) {
        if (!condition) WriteFormatted(LogType::Assert, f, fmt::make_format_args(a...));
    }
    /// Formats `format` with `args` and writes the line (what Info and the others call).
    static void WriteFormatted(LogType type, fmt::string_view format, fmt::format_args args);

    /// Turns the stderr sink on or off (on by default). Messages below `minimum` are not printed
    /// there, though subscribers still get them. Order of severity: Log < Warning < others.
    static void SetStderr(bool on, LogType minimum = LogType::Log);
};

/// Collects log lines while alive; for tests and the on-screen log.
class LogCapture {
public:
    struct Line {
        std::string text;
        LogType type;
    };
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<Line>& Lines() const { return lines_; }
    /// True when some captured line contains `fragment`.
    bool Contains(std::string_view fragment) const;
    /// Number of lines of `type`.
    int Count(LogType type) const;
    void Clear() { lines_.clear(); }

private:
    std::vector<Line> lines_;
    Event<const std::string&, const std::string&, LogType>::Token token_;
};

}  // namespace engine

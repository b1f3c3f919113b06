#include "engine/core/log.h"

#include <cstdio>

namespace engine {
namespace {
bool g_stderrOn = true;
LogType g_stderrMinimum = LogType::Log;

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
    static Event<const std::string&, const std::string&, LogType> event;
    return event;
}

void Log::Write(LogType type, std::string_view text, std::string_view stackTrace) {
    if (g_stderrOn && Severity(type) >= Severity(g_stderrMinimum)) {
        if (type == LogType::Log) {
            std::fprintf(stderr, "%.*s\n", int(text.size()), text.data());
        } else {
            std::fprintf(stderr, "[%s] %.*s\n", LogTypeName(type), int(text.size()), text.data());
        }
    }
    const std::string t(text), s(stackTrace);
    MessageReceived().Invoke(t, s, type);
}

void Log::SetStderr(bool on, LogType minimum) {
    g_stderrOn = on;
    g_stderrMinimum = minimum;
}

LogCapture::LogCapture() {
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

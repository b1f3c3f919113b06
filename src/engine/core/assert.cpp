#include "engine/core/assert.h"

#include <cxxabi.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/log.h"

namespace engine {

namespace {
#ifdef NDEBUG
std::atomic<bool> fatal{false};
#else
std::atomic<bool> fatal{true};
#endif

// Paths relative to the repository read better than the build machine's absolute ones.
const char* ShortPath(const char* file) {
    const char* src = std::strstr(file, "/src/");
    if (!src) src = std::strstr(file, "/tests/");
    return src ? src + 1 : file;
}
}  // namespace

std::string TypeNameOf(std::type_index type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : type.name();
    std::free(name);
    return out;
}

bool AssertsFatal() { return fatal.load(std::memory_order_relaxed); }
void SetAssertsFatal(bool on) { fatal.store(on, std::memory_order_relaxed); }

namespace detail {

void AssertFailed(const char* expression, const char* file, int line, const std::string& message) {
    std::string text = fmt::format("{}:{}: assertion failed: {}", ShortPath(file), line, expression);
    if (!message.empty()) text += ": " + message;
    if (!AssertsFatal()) {
        Log::Write(LogType::Assert, text);
        return;
    }
    // Straight to stderr before anything else can go wrong: a subscriber of the log may be what
    // is broken.
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    std::abort();
}

}  // namespace detail
}  // namespace engine

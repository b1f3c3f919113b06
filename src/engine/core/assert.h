#pragma once
// Assertions for programmer errors: a broken invariant, a call the contract forbids. Bad data
// (content, stored files, options) is never asserted on: it is logged and the game falls back.
//
//   ENGINE_ASSERT(body != nullptr);
//   ENGINE_ASSERT_MSG(!Find<T>(), "a system {} is already installed", TypeName);
//
// A failed assertion logs "file:line: assertion failed: <expression>: <message>" as an Assert
// line. When assertions are fatal it then prints the same line to stderr and aborts: always in
// builds without NDEBUG, and in any build once `SetAssertsFatal(true)` was called (the test
// executable does, so tests stop at the first broken expectation). Otherwise the program goes
// on: the code after an assertion keeps a safe path where it has one.

#include <fmt/format.h>

#include <string>
#include <typeindex>
#include <typeinfo>

namespace engine {

/// The readable name of a type ("engine::Tweens"), for messages.
std::string TypeNameOf(std::type_index type);

/// Whether a failed assertion stops the program. Defaults to true without NDEBUG, else false.
bool AssertsFatal();
/// Makes failed assertions stop (true) or only log (false) from now on, process-wide.
void SetAssertsFatal(bool fatal);

namespace detail {
/// Reports a failed assertion; does not return when assertions are fatal.
void AssertFailed(const char* expression, const char* file, int line, const std::string& message);
}  // namespace detail

}  // namespace engine

/// Checks a programmer's expectation (see the top of this file).
#define ENGINE_ASSERT(expression)                                                 \
    do {                                                                          \
        if (!(expression)) [[unlikely]]                                           \
            ::engine::detail::AssertFailed(#expression, __FILE__, __LINE__, {}); \
    } while (false)

/// The same with a message, formatted like fmt::format (only when the check fails).
#define ENGINE_ASSERT_MSG(expression, ...)                                                              \
    do {                                                                                                \
        if (!(expression)) [[unlikely]]                                                                 \
            ::engine::detail::AssertFailed(#expression, __FILE__, __LINE__, ::fmt::format(__VA_ARGS__)); \
    } while (false)

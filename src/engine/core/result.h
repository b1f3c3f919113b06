#pragma once
// A value or an error message, for operations whose failure is a normal outcome (bad content,
// missing files, a device that would not open). Every call that can fail returns one.

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace engine {

template <class T>
class Result {
public:
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    static Result Fail(std::string error) { return Result(ErrorTag{}, std::move(error)); }

    bool Ok() const { return v_.index() == 0; }
    explicit operator bool() const { return Ok(); }
    T& Value() { return std::get<0>(v_); }
    const T& Value() const { return std::get<0>(v_); }
    T* operator->() { return &Value(); }
    /// The error message; empty when Ok.
    const std::string& Error() const {
        static const std::string none;
        return Ok() ? none : std::get<1>(v_);
    }

private:
    struct ErrorTag {};
    Result(ErrorTag, std::string e) : v_(std::in_place_index<1>, std::move(e)) {}
    std::variant<T, std::string> v_;
};

/// Success or an error message, for operations that give nothing back: `return {};` succeeds.
template <>
class Result<void> {
public:
    Result() = default;
    static Result Fail(std::string error) {
        Result r;
        r.error_ = std::move(error);
        return r;
    }

    bool Ok() const { return !error_; }
    explicit operator bool() const { return Ok(); }
    /// The error message; empty when Ok.
    const std::string& Error() const {
        static const std::string none;
        return error_ ? *error_ : none;
    }

private:
    std::optional<std::string> error_;
};

}  // namespace engine

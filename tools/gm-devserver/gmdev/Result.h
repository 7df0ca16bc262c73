#pragma once

#include <optional>
#include <string>
#include <utility>

namespace gmdev {

/// A value or the text of the error that prevented it; failures are returned, not thrown.
template <typename T>
class Result {
public:
    /// A successful result holding `value`.
    static Result Ok(T value) { return Result(std::move(value), {}); }
    /// A failed result with a human-readable reason.
    static Result Fail(std::string error) { return Result(std::nullopt, std::move(error)); }

    /// True when the result holds a value.
    [[nodiscard]] bool HasValue() const { return _value.has_value(); }
    /// True when the result holds a value.
    explicit operator bool() const { return HasValue(); }
    /// The value; only valid when HasValue().
    [[nodiscard]] const T& Value() const& { return *_value; }
    /// The value; only valid when HasValue().
    [[nodiscard]] T& Value() & { return *_value; }
    /// The value, moved out; only valid when HasValue().
    [[nodiscard]] T&& Value() && { return std::move(*_value); }
    /// The reason of a failure; empty on success.
    [[nodiscard]] const std::string& Error() const { return _error; }

private:
    Result(std::optional<T> value, std::string error) : _value(std::move(value)), _error(std::move(error)) {}

    std::optional<T> _value;
    std::string _error;
};

} // namespace gmdev

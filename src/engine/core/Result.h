#pragma once
// A value or an error message, returned by operations that can fail.

#include <string>
#include <utility>
#include <variant>

namespace engine {

/// An error description carried by Result.
struct Error {
  std::string message;
};

template <class T>
class [[nodiscard]] Result {
 public:
  /// A successful result.
  Result(T value) : _data(std::move(value)) {}  // NOLINT(google-explicit-constructor)
  /// A failed result.
  Result(Error error) : _data(std::move(error)) {}  // NOLINT(google-explicit-constructor)

  /// True on success.
  bool Ok() const { return std::holds_alternative<T>(_data); }
  explicit operator bool() const { return Ok(); }
  /// The value; only valid when Ok().
  T& Value() { return std::get<T>(_data); }
  const T& Value() const { return std::get<T>(_data); }
  T* operator->() { return &Value(); }
  T& operator*() { return Value(); }
  /// The error message; empty on success.
  const std::string& ErrorMessage() const {
    static const std::string kNone;
    return Ok() ? kNone : std::get<Error>(_data).message;
  }

 private:
  std::variant<T, Error> _data;
};

/// Result of an operation without a value.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : _error(std::move(error.message)), _ok(false) {}  // NOLINT
  bool Ok() const { return _ok; }
  explicit operator bool() const { return _ok; }
  const std::string& ErrorMessage() const { return _error; }

 private:
  std::string _error;
  bool _ok = true;
};

}  // namespace engine

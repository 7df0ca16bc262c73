#pragma once
// A value or an error message, returned by operations that can fail.

#include <string>
#include <utility>
#include <variant>

namespace engine {

/// What went wrong, as a complete sentence fit for a log line; never holds a secret.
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
  T& Value() & { return std::get<T>(_data); }
  /// The value; only valid when Ok().
  const T& Value() const& { return std::get<T>(_data); }
  /// The value moved out; only valid when Ok().
  T&& Value() && { return std::get<T>(std::move(_data)); }
  /// Member access to the value; only valid when Ok().
  T* operator->() { return &std::get<T>(_data); }
  /// Member access to the value; only valid when Ok().
  const T* operator->() const { return &std::get<T>(_data); }
  /// The value; only valid when Ok().
  T& operator*() { return std::get<T>(_data); }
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

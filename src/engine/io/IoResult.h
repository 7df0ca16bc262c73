#pragma once
// A value or an error message, returned by the storage and settings code.
// Same shape as the engine's general result type, kept separate so that the
// storage area builds on its own.

#include <string>
#include <utility>
#include <variant>

namespace engine {

/// What went wrong, as a complete sentence fit for a log line or a dialog.
struct IoError {
  /// Human-readable description; never contains a secret value.
  std::string message;
};

/// A value of type T or an IoError.
template <class T>
class [[nodiscard]] IoResult {
 public:
  /// A successful result holding value.
  IoResult(T value) : _data(std::move(value)) {}  // NOLINT(google-explicit-constructor)
  /// A failed result holding error.
  IoResult(IoError error) : _data(std::move(error)) {}  // NOLINT(google-explicit-constructor)

  /// True on success.
  bool Ok() const { return std::holds_alternative<T>(_data); }
  /// True on success.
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
  /// The error message; empty on success.
  const std::string& ErrorMessage() const {
    static const std::string kNone;
    return Ok() ? kNone : std::get<IoError>(_data).message;
  }

 private:
  std::variant<T, IoError> _data;
};

/// Result of an operation that yields no value.
template <>
class [[nodiscard]] IoResult<void> {
 public:
  /// A successful result.
  IoResult() = default;
  /// A failed result holding error.
  IoResult(IoError error) : _error(std::move(error.message)), _ok(false) {}  // NOLINT

  /// True on success.
  bool Ok() const { return _ok; }
  /// True on success.
  explicit operator bool() const { return _ok; }
  /// The error message; empty on success.
  const std::string& ErrorMessage() const { return _error; }

 private:
  std::string _error;
  bool _ok = true;
};

}  // namespace engine

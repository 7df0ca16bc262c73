#pragma once
// What Json::Deserialize gives back: the decoded value, or an error when the
// text holds a \u escape without four hexadecimal digits. Malformed text is
// not an error: it decodes to none.

#include <string>

#include "utils/JsonValue.h"

namespace ZelkorUtils {

/// A decoded value (none for malformed text) or a decoding error.
class [[nodiscard]] JsonResult {
 public:
  /// A successful decode of the value.
  JsonResult(JsonValue value) noexcept;  // NOLINT(google-explicit-constructor)
  /// A failed decode with its message.
  [[nodiscard]] static JsonResult Failure(std::string message);

  /// True when decoding failed with an error.
  [[nodiscard]] bool HasError() const noexcept { return _hasError; }
  /// The error message; empty on success.
  [[nodiscard]] const std::string& ErrorMessage() const noexcept { return _errorMessage; }
  /// The decoded value; none after an error.
  [[nodiscard]] const JsonValue& Value() const& noexcept { return _value; }
  /// Moves the decoded value out; none after an error.
  [[nodiscard]] JsonValue Value() && noexcept { return std::move(_value); }

 private:
  JsonValue _value;
  std::string _errorMessage;
  bool _hasError = false;
};

}  // namespace ZelkorUtils

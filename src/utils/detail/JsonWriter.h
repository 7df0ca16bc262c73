#pragma once
// Text forms of JsonValue: the plain text of a value and compact JSON.

#include <string>

#include "utils/JsonValue.h"

namespace ZelkorUtils::detail {

/// Formats JsonValue trees as text.
class JsonWriter {
 public:
  /// Static class; not constructible.
  JsonWriter() = delete;

  /// The value read as text (see JsonValue::ToText).
  static std::string ToText(const JsonValue& value);
  /// Compact JSON text of the value (see JsonValue::ToJson).
  static std::string ToJson(const JsonValue& value);
  /// Appends a number in its shortest exact form, or "Infinity", "-Infinity", "NaN".
  static void AppendDouble(std::string& out, double value);

 private:
  static void AppendJson(std::string& out, const JsonValue& value);
  static void AppendQuoted(std::string& out, const std::string& text);
};

}  // namespace ZelkorUtils::detail

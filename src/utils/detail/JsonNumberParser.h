#pragma once
// Number words of the JSON reader, parsed the permissive way the GM texts
// need: a leading "-" or a trailing sign, leading zeros, an exponent (also on
// integers, as long as the value stays whole). Every result is exact or
// correctly rounded; a word that does not parse gives 0.

#include <cstdint>
#include <optional>
#include <string_view>

namespace ZelkorUtils::detail {

/// Parses the number words of the JSON reader.
class JsonNumberParser {
 public:
  /// Static class; not constructible.
  JsonNumberParser() = delete;

  /// The word as a 64-bit integer; 0 when it does not parse, is not whole or is out of range.
  static std::int64_t ParseInteger(std::string_view word) noexcept;
  /// The word as a 64-bit integer; nothing when it does not parse, is not whole or is out of range.
  static std::optional<std::int64_t> TryParseInteger(std::string_view word) noexcept;
  /// True when the word is a number by the reader's grammar (with or without a ".").
  static bool IsNumber(std::string_view word) noexcept;
  /// The word as a double; 0 when it does not parse; out of range gives plus or minus infinity or 0.
  static double ParseDouble(std::string_view word) noexcept;
};

}  // namespace ZelkorUtils::detail

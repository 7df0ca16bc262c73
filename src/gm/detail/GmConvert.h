#pragma once
// Text and value conversions of the GM client, written to read and write the
// exact texts the GM service and the stored records use:
//
//   - integers: optional blanks, an optional leading sign, decimal digits;
//   - floats: the invariant culture's number text ("1.5", "-2", "1e3",
//     "1,000.5", "Infinity", "NaN"), formatted back in the shortest text that
//     reads back exactly ("1.4", "1E+20");
//   - booleans: "True" or "False" in any letter case;
//   - value conversions of decoded JSON values (integer, double, string,
//     boolean) to the integer and floating types the client stores, with
//     halves rounded to even and out-of-range values refused;
//   - dates: the en-GB long date ("05 January 2026") for stored dates, and the
//     invariant general date-time ("01/05/2026 13:04:59") for log lines.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "utils/DateTimeExtensions.h"
#include "utils/JsonValue.h"

namespace ZelkorGM::detail {

class GmConvert {
 public:
  GmConvert() = delete;

  /// A 32-bit integer from text; nothing when it does not parse or is out of range.
  static std::optional<std::int32_t> ParseInt32(std::string_view text);
  /// A 64-bit integer from text; nothing when it does not parse or is out of range.
  static std::optional<std::int64_t> ParseInt64(std::string_view text);
  /// A double from invariant number text; nothing when it does not parse.
  static std::optional<double> ParseDouble(std::string_view text);
  /// A float from invariant number text; nothing when it does not parse.
  static std::optional<float> ParseFloat(std::string_view text);
  /// "True"/"False" in any letter case, blanks around allowed; nothing otherwise.
  static std::optional<bool> ParseBool(std::string_view text);
  /// The leading decimal number of a version text ("1.4" -> 1.4, "1.2.3" -> 1.2); 0 without digits.
  static float ParseVersion(std::string_view text);

  /// The shortest invariant text of value that reads back exactly.
  static std::string FormatFloat(float value);
  /// The shortest invariant text of value that reads back exactly.
  static std::string FormatDouble(double value);

  /// A JSON value as a 32-bit integer (numbers rounded half to even, strings parsed, booleans 1/0).
  static std::optional<std::int32_t> ToInt32(const ZelkorUtils::JsonValue& value);
  /// A JSON value as a 64-bit integer, converted the same way.
  static std::optional<std::int64_t> ToInt64(const ZelkorUtils::JsonValue& value);
  /// A JSON value as a double (numbers, number strings, booleans 1/0).
  static std::optional<double> ToDouble(const ZelkorUtils::JsonValue& value);
  /// A JSON value as a boolean (booleans, non-zero numbers, "True"/"False").
  static std::optional<bool> ToBool(const ZelkorUtils::JsonValue& value);

  /// A JSON value converted to T (integral, floating-point, bool or std::string); nothing on failure.
  template <class T>
  static std::optional<T> To(const ZelkorUtils::JsonValue& value);

  /// The en-GB long date of time's UTC day: "05 January 2026".
  static std::string FormatLongDate(ZelkorUtils::DateTime time);
  /// A date written by FormatLongDate (or "2026-01-05"), as midnight UTC; nothing otherwise.
  static std::optional<ZelkorUtils::DateTime> ParseDate(std::string_view text);
  /// The invariant general date-time "MM/dd/yyyy HH:mm:ss" of time (UTC).
  static std::string FormatGeneralDateTime(ZelkorUtils::DateTime time);
};

template <class T>
std::optional<T> GmConvert::To(const ZelkorUtils::JsonValue& value) {
  if (value.IsNone()) return std::nullopt;
  if constexpr (std::is_same_v<T, bool>) {
    return ToBool(value);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return value.ToText();
  } else if constexpr (std::is_integral_v<T>) {
    const std::optional<std::int64_t> wide = ToInt64(value);
    if (!wide) return std::nullopt;
    if constexpr (std::is_signed_v<T>) {
      if (*wide < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
          *wide > static_cast<std::int64_t>(std::numeric_limits<T>::max())) {
        return std::nullopt;
      }
    } else {
      if (*wide < 0 || static_cast<std::uint64_t>(*wide) > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
        return std::nullopt;
      }
    }
    return static_cast<T>(*wide);
  } else if constexpr (std::is_floating_point_v<T>) {
    const std::optional<double> number = ToDouble(value);
    if (!number) return std::nullopt;
    return static_cast<T>(*number);
  } else {
    static_assert(std::is_same_v<T, void>, "GetArray elements must be integral, floating-point, bool or std::string");
    return std::nullopt;
  }
}

}  // namespace ZelkorGM::detail

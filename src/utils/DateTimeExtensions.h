#pragma once
// Unix time conversions for the GM client: the server clock arrives as Unix
// milliseconds, a few records carry Unix seconds.

#include <chrono>
#include <cstdint>

namespace ZelkorUtils {

/// A UTC date and time with millisecond resolution.
using DateTime = std::chrono::sys_time<std::chrono::milliseconds>;

/// Conversions from Unix timestamps to DateTime.
class DateTimeExtensions {
 public:
  /// The minimum date value, 0001-01-01 00:00:00 UTC.
  static constexpr DateTime MinValue{std::chrono::sys_days{std::chrono::year{1} / std::chrono::January / 1}};

  /// Static class; not constructible.
  DateTimeExtensions() = delete;

  /// 1970-01-01 00:00:00 UTC plus `timestamp` seconds; MinValue when `timestamp` is 0 or less.
  static DateTime FromUnixTimestamp(std::int32_t timestamp) noexcept;
  /// 1970-01-01 00:00:00 UTC plus `timestamp` milliseconds; MinValue when `timestamp` is 0 or less.
  static DateTime FromUnixTimestamp(std::int64_t timestamp) noexcept;

 private:
  // Unix second 2147483647 (2038-01-19 03:14:07 UTC), the last second of 32-bit Unix time.
  static constexpr DateTime _max{std::chrono::seconds{2147483647}};
};

}  // namespace ZelkorUtils

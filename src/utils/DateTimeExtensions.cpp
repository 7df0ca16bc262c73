#include "utils/DateTimeExtensions.h"

namespace ZelkorUtils {

DateTime DateTimeExtensions::FromUnixTimestamp(std::int32_t timestamp) noexcept {
  if (timestamp <= 0) {
    return MinValue;
  }
  return DateTime{std::chrono::seconds{timestamp}};
}

DateTime DateTimeExtensions::FromUnixTimestamp(std::int64_t timestamp) noexcept {
  if (timestamp <= 0) {
    return MinValue;
  }
  // Every positive 64-bit count of milliseconds is representable; no arithmetic can overflow.
  return DateTime{std::chrono::milliseconds{timestamp}};
}

}  // namespace ZelkorUtils

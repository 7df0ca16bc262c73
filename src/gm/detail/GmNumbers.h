#pragma once
// Number conversions the GM client's timers and tuner rely on, safe for any
// input: NaN becomes 0 and values beyond the 32-bit range are clamped, where a
// plain cast would be undefined.

#include <cmath>
#include <cstdint>
#include <limits>

namespace ZelkorGM::detail {

class GmNumbers {
 public:
  GmNumbers() = delete;

  /// value rounded to the nearest integer, halves to even (2.5 -> 2, 5.5 -> 6), clamped to int32.
  static std::int32_t RoundToInt(double value) { return Clamp(std::nearbyint(value)); }
  /// value truncated toward zero, clamped to int32.
  static std::int32_t TruncateToInt(double value) { return Clamp(std::trunc(value)); }
  /// a + b, clamped to int32.
  static std::int32_t AddClamped(std::int32_t a, std::int32_t b) {
    return Clamp(static_cast<double>(a) + static_cast<double>(b));
  }

 private:
  static std::int32_t Clamp(double whole) {
    if (std::isnan(whole)) return 0;
    constexpr double kMin = std::numeric_limits<std::int32_t>::min();
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    if (whole <= kMin) return std::numeric_limits<std::int32_t>::min();
    if (whole >= kMax) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(whole);
  }
};

}  // namespace ZelkorGM::detail

#pragma once
// Powers of ten for the scientific float, from tables filled once at first use
// (so scientific floats built during static initialisation work too).

#include <array>
#include <cstddef>
#include <limits>

namespace Mirevo::FloatingPoint::detail {

/// Lowest and highest k held by the tables; beyond them 10^k is 0 or infinity in a double.
inline constexpr int Pow10Lowest = -340;
inline constexpr int Pow10Highest = 310;

/// The power tables.
struct Pow10Tables {
  /// 10^k, correctly rounded, at index k - Pow10Lowest.
  std::array<double, Pow10Highest - Pow10Lowest + 1> doubles{};
  /// The same rounded to float (the engine's float power), infinity past the float range.
  std::array<float, Pow10Highest - Pow10Lowest + 1> floats{};
};

/// Builds the tables (once; use GetPow10Tables).
Pow10Tables BuildPow10Tables();

/// The tables, built on first use.
inline const Pow10Tables& GetPow10Tables() {
  static const Pow10Tables tables = BuildPow10Tables();
  return tables;
}

/// 10^k in double precision; 0 below 1e-340 and infinity above 1e310.
inline double Pow10(int k) {
  if (k < Pow10Lowest) return 0.0;
  if (k > Pow10Highest) return std::numeric_limits<double>::infinity();
  return GetPow10Tables().doubles[static_cast<std::size_t>(k - Pow10Lowest)];
}

/// 10^k rounded to a float; 0 or infinity outside the float range.
inline float Pow10f(int k) {
  if (k < Pow10Lowest) return 0.0F;
  if (k > Pow10Highest) return std::numeric_limits<float>::infinity();
  return GetPow10Tables().floats[static_cast<std::size_t>(k - Pow10Lowest)];
}

}  // namespace Mirevo::FloatingPoint::detail

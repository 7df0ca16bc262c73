#pragma once
// Number-to-text helpers shared by the formatters of this folder. They print
// in the invariant culture: a full stop as decimal mark and a comma between
// groups of three digits, independent of the process locale.

#include <cstdint>
#include <string>

namespace Game::Scripts::Tools::detail {

/// Digits of magnitude with a comma between groups of three, after a "-" when negative.
std::string GroupedInteger(std::uint64_t magnitude, bool negative);

/// value rounded to a whole number (midpoints away from zero) with group separators ("n0").
/// Non-finite values print as "NaN", "Infinity" or "-Infinity".
std::string WholeNumberWithGroups(double value);

/// value with at most maxDecimals decimals, trailing zeros and a bare decimal mark dropped
/// ("0.##" with maxDecimals '#'). The value is first taken to 15 significant digits and the last
/// kept decimal is then rounded half away from zero, so the double nearest 12.345 (a little
/// below it) still prints "12.35" with two decimals, as a reader of the number expects.
std::string FixedUpToDecimals(double value, int maxDecimals);

}  // namespace Game::Scripts::Tools::detail

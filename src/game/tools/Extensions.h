#pragma once
// Operations on scientific floats: conversions, parsing, random scaling,
// rounding and the short display form ("12.5k", "3.4aa").
//
// Text is read and written in the invariant culture (full stop as decimal
// mark, comma between digit groups). Round and FloorToInt change their
// argument in place; everything else returns a new value. Errors are the
// exceptions listed in ScientificFloat.h.

#include "game/tools/ScientificFloat.h"

#include <concepts>
#include <string>
#include <string_view>

namespace Mirevo::FloatingPoint::Extensions {

/// The float rounded to 7 significant digits (see ScientificFloat(float)).
ScientificFloat Scientify(float value);
/// The double rounded to 7 significant digits (see ScientificFloat(double)).
ScientificFloat Scientify(double value);
/// The integer rounded to 7 significant digits in exact decimal arithmetic, midpoints away from
/// zero (see ScientificFloat(Integer)).
template <std::integral Integer>
  requires(!std::same_as<Integer, bool>)
ScientificFloat Scientify(Integer value) {
  return ScientificFloat(value);
}

/// A stored string of decimal digits: the first six characters are read as the digits of the
/// prefix and the length gives the power, so "1234567" gives 1.23456E+6. Unreadable text, the
/// empty string and "0" give Zero. Leading zeros leave the prefix below 1 and throw
/// ScientificFloatArgumentException.
ScientificFloat ParseScientificFloat(std::string_view s);

/// Text in the form "<prefix>e<power>", case-insensitive, as written by ScientificFloat::ToString
/// ("1.5E+3"). Throws ScientificFloatFormatException without an 'e' or with an unreadable part,
/// and ScientificFloatArgumentException when the prefix cannot be normalised.
ScientificFloat ParseScientificFloatString(std::string_view s);

/// A source of uniform floats: randomRange(minInclusive, maxInclusive).
template <class R>
concept RandomFloatRange = requires(R& randomRange, float low, float high) {
  { randomRange(low, high) } -> std::convertible_to<float>;
};

/// value × a uniform random float from 1 - min to 1 + max, both inclusive, drawn from randomRange.
template <RandomFloatRange RandomRange>
ScientificFloat Random(const ScientificFloat& value, float min, float max, RandomRange&& randomRange) {
  const float factor = static_cast<float>(randomRange(1.0F - min, 1.0F + max));
  return value * ScientificFloat(factor);
}

/// Rounds the prefix to k = min(digits, |power|) decimals (midpoints to even) in place and
/// returns value. A prefix that rounds up to 10 is renormalised (9.996E+5 to 2 digits gives
/// 1E+6); k beyond the 7 digits a float prefix holds leaves it unchanged.
ScientificFloat& Round(ScientificFloat& value, int digits);

/// As Round, rounding the prefix down.
ScientificFloat& FloorToInt(ScientificFloat& value, int digits);

/// 10^power × prefix in double precision (the explicit conversion to double).
double ToDouble(const ScientificFloat& value);

/// The short display form. Below a power of 3 the whole value with group separators ("999");
/// otherwise prefix × 10^(power mod 3), rounded to 3 decimals (midpoints to even), printed with
/// at most decimalPlaces decimals and followed by PresentationPostFix(power): 1.25E+4 with
/// 2 places prints "12.5k", 3.4E+15 prints "3.4aa".
std::string Beautify(const ScientificFloat& data, int decimalPlaces);

/// The suffix of the power's group of three: n = power / 3 (toward zero); 0 gives "", 1 "k",
/// 2 "m", 3 "b", 4 "t", and from 5 on letter pairs "aa" (5), "ab", ..., "az" (30), "ba" (31),
/// up to "zz" (680). Beyond "zz" the sequence goes on with three letters ("aaa", ...), then four,
/// so every power has a readable suffix. Negative n gives "".
std::string PresentationPostFix(int power);

}  // namespace Mirevo::FloatingPoint::Extensions

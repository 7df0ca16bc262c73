#pragma once
// A number far beyond the range of a double, kept as prefix × 10^power with a
// 32-bit float prefix (magnitude in [1, 10), or 0) and a 32-bit power.
//
// Contents: construction and conversions, properties and PropertyChanged,
// arithmetic, ordering and equality, text.
//
// The model in short:
// - Every result is built by the normalising constructor, so prefixes stay in
//   [1, 10). Prefixes of intermediate results that overflow a float are
//   clamped to ±9.99 (ClampPrefix).
// - Sums and differences of operands whose powers differ by more than 30 keep
//   the larger operand: the smaller one is below the prefix's precision. A
//   zero operand always leaves the other unchanged.
// - Powers add with two's-complement wrap-around in products and quotients.
// - Ordering compares powers first, whatever the signs, so -5E+10 > 3E+2 and
//   a positive number with a negative power is below Zero. Two zero prefixes
//   are equal whatever their powers.
// - The type is a value: copies and results are new objects. PropertyChanged
//   belongs to one object; copying or assigning never moves or copies its
//   subscribers and never raises it. Only SetPrefix and SetPower raise it.
//
// Errors (exceptions, all in this namespace):
// - ScientificFloatArgumentException (a std::invalid_argument): a prefix that
//   stays below 1 in magnitude after normalisation, or a non-finite prefix.
// - DivideByZeroException (a std::domain_error): division or modulus by a zero
//   prefix.
// - ScientificFloatFormatException (a std::invalid_argument): unreadable text
//   given to Extensions::ParseScientificFloatString.
//
// Text uses the invariant culture (a full stop as decimal mark, a comma
// between digit groups) so saved and shown numbers do not depend on the
// device's locale.
//
// Main thread only (like every game object).

#include "engine/core/Event.h"
#include "game/tools/DivideByZeroException.h"
#include "game/tools/ScientificFloatArgumentException.h"
#include "game/tools/ScientificFloatFormatException.h"

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace Mirevo::FloatingPoint {

class ScientificFloat {
 public:
  // --- Construction and conversions ---

  /// Zero: prefix 0, power 0.
  ScientificFloat() = default;

  /// prefix × 10^power, normalised so that the prefix's magnitude is in [1, 10); a zero prefix
  /// gives (0, 0). Magnitudes below 1 are repaired only when their logarithm is a whole number
  /// (0.1 becomes 1 with the power lowered by one); others, such as 0.5 or 0.09, throw
  /// ScientificFloatArgumentException, as does a non-finite prefix. The power wraps on overflow.
  ScientificFloat(float prefix, int power);

  /// The float rounded to 7 significant digits; magnitudes of at most 1.401298e-45 give Zero.
  /// Throws ScientificFloatArgumentException for infinities and NaN.
  ScientificFloat(float value);  // NOLINT(google-explicit-constructor): numbers convert implicitly

  /// The double rounded to 7 significant digits; magnitudes of at most 5e-324 give Zero.
  /// Throws ScientificFloatArgumentException for infinities and NaN.
  ScientificFloat(double value);  // NOLINT(google-explicit-constructor)

  /// The integer rounded to 7 significant digits in exact decimal arithmetic, midpoints away
  /// from zero (12345665 gives 1.234567E+7).
  template <std::integral Integer>
    requires(!std::same_as<Integer, bool>)
  ScientificFloat(Integer value)  // NOLINT(google-explicit-constructor)
      : ScientificFloat(FromInteger(std::cmp_less(value, 0), Magnitude(value))) {}

  /// A copy of other's value; other's PropertyChanged subscribers stay with other.
  ScientificFloat(const ScientificFloat& other) noexcept : _prefix(other._prefix), _power(other._power) {}
  /// Takes other's value without raising PropertyChanged; this object keeps its subscribers.
  ScientificFloat& operator=(const ScientificFloat& other) noexcept {
    _prefix = other._prefix;
    _power = other._power;
    return *this;
  }
  ~ScientificFloat() = default;

  /// A new (0, 0).
  static ScientificFloat Zero() { return {}; }
  /// The largest value: prefix 9.99999, power 2147483647.
  static ScientificFloat MaxValue();
  /// The smallest positive magnitude: prefix 9.99999, power -2147483648.
  static ScientificFloat MinValue();

  /// 10^power × prefix in double precision; out-of-range powers give ±infinity or 0.
  explicit operator double() const;
  /// The double value truncated toward zero. A negative value goes through the signed 64-bit
  /// conversion (so -5 gives 2^64 - 5); values beyond the 64-bit ranges saturate and NaN gives 0.
  explicit operator std::uint64_t() const;

  // --- Properties ---

  /// The mantissa.
  float Prefix() const { return _prefix; }
  /// Writes the mantissa as given (no normalisation); raises PropertyChanged when it changes.
  void SetPrefix(float value);
  /// The power of ten.
  int Power() const { return _power; }
  /// Writes the power; raises PropertyChanged when it changes.
  void SetPower(int value);

  /// Raised after SetPrefix or SetPower changed the value. Created on first use; it lives as long
  /// as this object.
  engine::Event<>& PropertyChanged();

  // --- Arithmetic ---

  /// Sum. Adding a zero gives the other operand; powers more than 30 apart give the greater
  /// operand (by the ordering below).
  friend ScientificFloat operator+(const ScientificFloat& a, const ScientificFloat& b);
  /// Difference. Powers more than 30 apart give a (when a >= b) or -b.
  friend ScientificFloat operator-(const ScientificFloat& a, const ScientificFloat& b);
  /// Product; Zero when either prefix is 0.
  friend ScientificFloat operator*(const ScientificFloat& a, const ScientificFloat& b);
  /// Quotient; Zero when a's prefix is 0. Throws DivideByZeroException when b's prefix is 0.
  friend ScientificFloat operator/(const ScientificFloat& a, const ScientificFloat& b);
  /// a - b × q, where q = a / b with its prefix truncated to a whole number (or set to 0 when
  /// q's power is negative). The truncation acts on q's prefix, so the result is the true
  /// remainder only when q's power is 0 or negative. Throws DivideByZeroException like '/'.
  friend ScientificFloat operator%(const ScientificFloat& a, const ScientificFloat& b);

  /// *this = *this + other.
  ScientificFloat& operator+=(const ScientificFloat& other) { return *this = *this + other; }
  /// *this = *this - other.
  ScientificFloat& operator-=(const ScientificFloat& other) { return *this = *this - other; }
  /// *this = *this × other.
  ScientificFloat& operator*=(const ScientificFloat& other) { return *this = *this * other; }
  /// *this = *this / other.
  ScientificFloat& operator/=(const ScientificFloat& other) { return *this = *this / other; }
  /// *this = *this % other.
  ScientificFloat& operator%=(const ScientificFloat& other) { return *this = *this % other; }

  // --- Ordering and equality ---

  /// Greater power, or equal powers and greater prefix (signs are not looked at first).
  friend bool operator>(const ScientificFloat& a, const ScientificFloat& b) {
    return a._power > b._power || (a._power == b._power && a._prefix > b._prefix);
  }
  /// Smaller power, or equal powers and smaller prefix.
  friend bool operator<(const ScientificFloat& a, const ScientificFloat& b) {
    return a._power < b._power || (a._power == b._power && a._prefix < b._prefix);
  }
  /// Both prefixes 0 (whatever the powers), or equal powers and equal prefixes.
  friend bool operator==(const ScientificFloat& a, const ScientificFloat& b) {
    return (a._prefix == 0.0F && b._prefix == 0.0F) || (a._power == b._power && a._prefix == b._prefix);
  }
  /// a == b or a > b.
  friend bool operator>=(const ScientificFloat& a, const ScientificFloat& b) { return a == b || a > b; }
  /// a == b or a < b.
  friend bool operator<=(const ScientificFloat& a, const ScientificFloat& b) { return a == b || a < b; }

  /// a when a > b, else b.
  static ScientificFloat Max(const ScientificFloat& a, const ScientificFloat& b) { return a > b ? a : b; }
  /// b when a > b, else a.
  static ScientificFloat Min(const ScientificFloat& a, const ScientificFloat& b) { return a > b ? b : a; }

  // --- Text ---

  /// The prefix with up to 7 significant digits, then "E" for a negative power or "E+"
  /// otherwise, then the power: 1500 prints "1.5E+3", 0.25 prints "2.5E-1".
  std::string ToString() const;

 private:
  struct Raw {
    float prefix;
    int power;
  };

  explicit ScientificFloat(Raw raw) : _prefix(raw.prefix), _power(raw.power) {}

  template <std::integral Integer>
  static std::uint64_t Magnitude(Integer value) {
    // Modulo 2^64, so the most negative value has a magnitude too.
    const auto bits = static_cast<std::uint64_t>(value);
    return std::cmp_less(value, 0) ? std::uint64_t{0} - bits : bits;
  }

  static ScientificFloat FromInteger(bool negative, std::uint64_t magnitude);
  static ScientificFloat FromDecimalText(const char* first, const char* last);
  static float ClampPrefix(float prefix);
  static ScientificFloat AddInternal(float aPrefix, int aPower, float bPrefix, int bPower);
  static ScientificFloat MultiplyInternal(float aPrefix, float bPrefix, int aPower, int bPower);
  void RaisePropertyChanged();

  float _prefix = 0.0F;
  int _power = 0;
  std::unique_ptr<engine::Event<>> _propertyChanged;
};

}  // namespace Mirevo::FloatingPoint

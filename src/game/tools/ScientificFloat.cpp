#include "game/tools/ScientificFloat.h"

#include "game/tools/detail/Pow10.h"

#include <fmt/format.h>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace Mirevo::FloatingPoint {

using detail::Pow10;
using detail::Pow10f;

namespace {

constexpr int kMaxAddedPowerGap = 30;
constexpr float kClampedPrefix = 9.99F;
constexpr char kPrefixTooSmall[] = "Prefix of a scientific expression should be higher than 1!";
constexpr char kPrefixNotFinite[] = "Prefix of a scientific expression should be a finite number!";

// Two's-complement addition of powers; products and quotients wrap on overflow by design.
int WrapAdd(int a, int b) {
  return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int64_t PowerGap(int a, int b) {
  return std::llabs(static_cast<std::int64_t>(a) - static_cast<std::int64_t>(b));
}

// The engine's float logarithm (computed in double, rounded to float) truncated toward zero.
// Callers pass finite, positive magnitudes, so the result is within ±46.
int TruncatedLog10(float magnitude) {
  return static_cast<int>(static_cast<float>(std::log10(static_cast<double>(magnitude))));
}

// TruncatedLog10 for a magnitude of at least 1, corrected for the float logarithm rounding up
// to the next whole number just below a power of ten (log10 of 99.99999 rounds to 2.0), which
// would leave the quotient just below 1 and get a valid number rejected.
int DecadeOf(float magnitude) {
  // Normalised prefixes and their products land here; skip the logarithm for them.
  if (magnitude < 10.0F) return 0;
  if (magnitude < 100.0F) return 1;
  int s = TruncatedLog10(magnitude);
  while (s > 0 && magnitude / Pow10f(s) < 1.0F) --s;
  return s;
}

// floor(log10(x)) for a positive finite x, by comparison with the power table instead of a
// logarithm. For every float value this gives the same whole number as the logarithm.
int FloorLog10(double x) {
  // x = 1.f × 2^b; floor(b × log10(2)) is the decade or one below it (78913 / 2^18 ≈ log10(2)).
  const int b = static_cast<int>((std::bit_cast<std::uint64_t>(x) >> 52) & 0x7FFU) - 1023;
  int k = (b * 78913) >> 18;
  while (Pow10(k + 1) <= x) ++k;
  while (Pow10(k) > x) --k;
  return k;
}

}  // namespace

// --- Construction and conversions ---

ScientificFloat::ScientificFloat(float prefix, int power) {
  if (prefix == 0.0F) return;
  if (!std::isfinite(prefix)) throw ScientificFloatArgumentException(kPrefixNotFinite);
  float m = std::fabs(prefix);
  if (m >= 10.0F) {
    const int s = DecadeOf(m);
    power = WrapAdd(power, s);
    m /= Pow10f(s);
    // The float power of ten may sit just below the true one; never keep a prefix of 10.
    if (m >= 10.0F) {
      m /= 10.0F;
      power = WrapAdd(power, 1);
    }
  } else if (m < 1.0F) {
    // Deliberately the plain truncated logarithm: only exact decades (0.1, 0.01, ...) are repaired.
    const int s = TruncatedLog10(m);
    power = WrapAdd(power, s);
    m /= Pow10f(s);
  }
  if (m < 1.0F) throw ScientificFloatArgumentException(kPrefixTooSmall);
  _prefix = prefix < 0.0F ? -m : m;
  _power = power;
}

ScientificFloat::ScientificFloat(float value) {
  if (!std::isfinite(value)) throw ScientificFloatArgumentException(kPrefixNotFinite);
  if (std::fabs(value) <= std::numeric_limits<float>::denorm_min()) return;
  // One digit, six decimals: the exponential form keeps 7 significant digits.
  std::array<char, 32> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::scientific, 6);
  *this = FromDecimalText(buffer.data(), result.ptr);
}

ScientificFloat::ScientificFloat(double value) {
  if (!std::isfinite(value)) throw ScientificFloatArgumentException(kPrefixNotFinite);
  if (std::fabs(value) <= std::numeric_limits<double>::denorm_min()) return;
  std::array<char, 32> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::scientific, 6);
  *this = FromDecimalText(buffer.data(), result.ptr);
}

ScientificFloat ScientificFloat::FromDecimalText(const char* first, const char* last) {
  // "[-]d.dddddde±XX": the part before the 'e' is the prefix, the part after it the power.
  const char* e = first;
  while (e != last && *e != 'e') ++e;
  float prefix = 0.0F;
  std::from_chars(first, e, prefix);
  int power = 0;
  const char* exponent = e + 1;
  if (exponent != last && *exponent == '+') ++exponent;
  std::from_chars(exponent, last, power);
  return {prefix, power};
}

ScientificFloat ScientificFloat::FromInteger(bool negative, std::uint64_t magnitude) {
  if (magnitude == 0) return {};
  // Exact decimal rounding to 7 significant digits, midpoints away from zero.
  int digits = 1;
  for (std::uint64_t rest = magnitude / 10; rest != 0; rest /= 10) ++digits;
  int power = digits - 1;
  std::uint64_t mantissa = magnitude;
  if (digits > 7) {
    std::uint64_t divisor = 1;
    for (int i = 7; i < digits; ++i) divisor *= 10;
    mantissa = magnitude / divisor;
    if ((magnitude % divisor) * 2 >= divisor) ++mantissa;
    if (mantissa == 10'000'000) {
      mantissa = 1'000'000;
      ++power;
    }
  } else {
    for (int i = digits; i < 7; ++i) mantissa *= 10;
  }
  // "[-]d.dddddd", read back as the nearest float.
  std::array<char, 12> text{};
  std::size_t n = 0;
  if (negative) text[n++] = '-';
  const auto mantissaDigits = fmt::format_int(mantissa);
  text[n++] = mantissaDigits.data()[0];
  text[n++] = '.';
  for (std::size_t i = 1; i < mantissaDigits.size(); ++i) text[n++] = mantissaDigits.data()[i];
  float prefix = 0.0F;
  std::from_chars(text.data(), text.data() + n, prefix);
  return {prefix, power};
}

ScientificFloat ScientificFloat::MaxValue() {
  return ScientificFloat(Raw{9.99999F, std::numeric_limits<int>::max()});
}

ScientificFloat ScientificFloat::MinValue() {
  return ScientificFloat(Raw{9.99999F, std::numeric_limits<int>::min()});
}

ScientificFloat::operator double() const {
  // A zero prefix is 0 even when a far power would make the power of ten infinite.
  if (_prefix == 0.0F) return 0.0;
  return Pow10(_power) * static_cast<double>(_prefix);
}

ScientificFloat::operator std::uint64_t() const {
  const double value = static_cast<double>(*this);
  constexpr double kTwoTo63 = 9223372036854775808.0;
  constexpr double kTwoTo64 = 18446744073709551616.0;
  if (std::isnan(value)) return 0;
  if (value >= 0.0) {
    return value >= kTwoTo64 ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(value);
  }
  if (value <= -kTwoTo63) return static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::min());
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
}

// --- Properties ---

void ScientificFloat::SetPrefix(float value) {
  if (_prefix == value) return;
  _prefix = value;
  RaisePropertyChanged();
}

void ScientificFloat::SetPower(int value) {
  if (_power == value) return;
  _power = value;
  RaisePropertyChanged();
}

engine::Event<>& ScientificFloat::PropertyChanged() {
  if (!_propertyChanged) _propertyChanged = std::make_unique<engine::Event<>>();
  return *_propertyChanged;
}

void ScientificFloat::RaisePropertyChanged() {
  if (_propertyChanged) _propertyChanged->Raise();
}

// --- Arithmetic ---

float ScientificFloat::ClampPrefix(float prefix) {
  if (prefix >= std::numeric_limits<float>::max()) return kClampedPrefix;
  if (prefix <= -std::numeric_limits<float>::max()) return -kClampedPrefix;
  return prefix;
}

ScientificFloat ScientificFloat::AddInternal(float aPrefix, int aPower, float bPrefix, int bPower) {
  // Callers keep the powers at most 30 apart, so both scales fit a float.
  const int m = aPower < bPower ? aPower : bPower;
  const float pa = ClampPrefix(Pow10f(static_cast<int>(PowerGap(aPower, m))) * aPrefix);
  const float pb = ClampPrefix(Pow10f(static_cast<int>(PowerGap(bPower, m))) * bPrefix);
  float sum = pa + pb;
  if (sum == 0.0F) return {};
  if (std::isnan(sum)) return {sum, m};  // rejected by the constructor
  // Two clamped prefixes may still overflow when added.
  sum = ClampPrefix(sum);
  const int e = FloorLog10(std::fabs(static_cast<double>(sum)));
  const auto normalized = static_cast<float>(static_cast<double>(sum) / Pow10(e));
  return {ClampPrefix(normalized), WrapAdd(m, e)};
}

ScientificFloat ScientificFloat::MultiplyInternal(float aPrefix, float bPrefix, int aPower, int bPower) {
  float p = aPrefix * bPrefix;
  // Only prefixes written through SetPrefix can underflow to 0 or overflow here.
  if (p == 0.0F) return {};
  if (std::isnan(p)) return {p, aPower};  // rejected by the constructor
  p = ClampPrefix(p);
  const float magnitude = std::fabs(p);
  const int e = magnitude >= 1.0F ? DecadeOf(magnitude) : TruncatedLog10(magnitude);
  return {ClampPrefix(p / Pow10f(e)), WrapAdd(WrapAdd(aPower, bPower), e)};
}

ScientificFloat operator+(const ScientificFloat& a, const ScientificFloat& b) {
  // Zero is the identity even for operands far below 1, which the power-gap rule would drop.
  if (a._prefix == 0.0F) return b;
  if (b._prefix == 0.0F) return a;
  if (PowerGap(a._power, b._power) > kMaxAddedPowerGap) return a > b ? a : b;
  return ScientificFloat::AddInternal(a._prefix, a._power, b._prefix, b._power);
}

ScientificFloat operator-(const ScientificFloat& a, const ScientificFloat& b) {
  if (b._prefix == 0.0F) return a;
  if (a._prefix == 0.0F) return {-b._prefix, b._power};
  if (PowerGap(a._power, b._power) > kMaxAddedPowerGap) {
    if (a >= b) return a;
    return {-b._prefix, b._power};
  }
  return ScientificFloat::AddInternal(a._prefix, a._power, -b._prefix, b._power);
}

ScientificFloat operator*(const ScientificFloat& a, const ScientificFloat& b) {
  if (a._prefix == 0.0F || b._prefix == 0.0F) return {};
  return ScientificFloat::MultiplyInternal(a._prefix, b._prefix, a._power, b._power);
}

ScientificFloat operator/(const ScientificFloat& a, const ScientificFloat& b) {
  if (a._prefix == 0.0F) return {};
  if (b._prefix == 0.0F) throw DivideByZeroException();
  // a / b = a × (10 / b.prefix) × 10^(-b.power - 1); ~x is -x - 1 without overflow.
  const int inversePower = (a._power == std::numeric_limits<int>::max() && b._power < 0) ? -1 : ~b._power;
  return ScientificFloat::MultiplyInternal(a._prefix, 10.0F / b._prefix, a._power, inversePower);
}

ScientificFloat operator%(const ScientificFloat& a, const ScientificFloat& b) {
  ScientificFloat quotient = a / b;
  if (quotient.Power() < 0) {
    quotient.SetPrefix(0.0F);
  } else {
    quotient.SetPrefix(std::trunc(quotient.Prefix()));
  }
  return a - b * quotient;
}

// --- Text ---

std::string ScientificFloat::ToString() const {
  std::string text;
  if (std::isnan(_prefix)) {
    text = "NaN";
  } else if (std::isinf(_prefix)) {
    text = _prefix < 0.0F ? "-Infinity" : "Infinity";
  } else {
    text = fmt::format("{:.7G}", _prefix);
  }
  text += _power < 0 ? "E" : "E+";
  text += fmt::format_int(_power).c_str();
  return text;
}

}  // namespace Mirevo::FloatingPoint

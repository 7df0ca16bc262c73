/*
 * Turns text and native numbers into scientific floats, rounds their prefixes and prints them in
 * short form. Both parsers read their prefix through ReadFloat, which reports bad text as an empty
 * optional; one parser then falls back to a default value while the other throws. Round and
 * FloorToInt share RoundPrefix and differ only in the rounding function they pass. Beautify splits
 * the power by three: the remainder scales the prefix and PresentationPostFix turns the quotient
 * into a suffix.
 */
#include "game/tools/Extensions.h"

#include "game/tools/detail/NumberText.h"
#include "game/tools/detail/Pow10.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

namespace Mirevo::FloatingPoint::Extensions {

using detail::Pow10;
using detail::Pow10f;

namespace {

// Digits a float prefix carries; rounding to more decimals than this changes nothing.
constexpr int kMostRoundedDigits = 7;

// Returns a view into the caller's text, so nothing is copied. The cast to unsigned char is needed
// because isspace is undefined for negative char values.
std::string_view Trim(std::string_view s) {
  const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

// A decimal number with optional surrounding spaces, sign, point and exponent.
std::optional<float> ReadFloat(std::string_view s) {
  s = Trim(s);
  // One optional sign; from_chars itself takes only '-'.
  if (!s.empty() && s.front() == '+') s = s.substr(1).starts_with('-') ? std::string_view() : s.substr(1);
  // Text such as "+-5" has become empty by now and is rejected below; stripping just the '+' would
  // let it through as -5.
  const std::string_view digits = !s.empty() && s.front() == '-' ? s.substr(1) : s;
  // Only numerals: words such as "inf" or "nan" are not numbers here.
  if (digits.empty() || !(std::isdigit(static_cast<unsigned char>(digits.front())) || digits.front() == '.')) {
    return std::nullopt;
  }
  float value = 0.0F;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
  // The whole text must be consumed, so "12x" fails. On a range error from_chars still points past
  // the numeral, so this test can come before the one for the error code.
  if (end != s.data() + s.size()) return std::nullopt;
  // from_chars leaves value untouched on a range error, so a second read as double tells the two
  // cases apart: "1e50" becomes infinity, "1e-60" becomes 0. The string copy supplies the
  // terminator strtod needs.
  if (ec == std::errc::result_out_of_range) {
    // Too large a numeral reads as an infinity, too small as zero.
    return std::fabs(std::strtod(std::string(s).c_str(), nullptr)) >= 1.0
               ? (s.front() == '-' ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity())
               : 0.0F;
  }
  if (ec != std::errc()) return std::nullopt;
  return value;
}

// Unlike ReadFloat, a number outside the int range is unreadable here, not saturated. A lone "+"
// or "+-5" keeps its plus sign, which from_chars then refuses.
std::optional<int> ReadInt(std::string_view s) {
  s = Trim(s);
  if (s.size() > 1 && s.front() == '+' && s[1] != '-') s.remove_prefix(1);
  int value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

template <class RoundFunction>
ScientificFloat& RoundPrefix(ScientificFloat& value, int digits, RoundFunction roundFunction) {
  // Widened before taking the magnitude, since that of the lowest int does not fit an int.
  const std::int64_t magnitudePower = std::llabs(static_cast<std::int64_t>(value.Power()));
  // Below -38 the float power of ten underflows and the division would give NaN.
  const auto k = static_cast<int>(std::max<std::int64_t>(std::min<std::int64_t>(digits, magnitudePower), -38));
  if (k > kMostRoundedDigits) return value;
  const float scale = Pow10f(k);
  const float rounded = roundFunction(value.Prefix() * scale) / scale;
  // The magnitude is compared because flooring a negative prefix can reach ten as well: -9.996
  // with k = 2 gives -10.
  if (std::fabs(rounded) >= 10.0F) {
    // Rounding up to 10 (or to a multiple of ten for negative digits) leaves the decade.
    const ScientificFloat normalized(rounded, value.Power());
    value.SetPrefix(normalized.Prefix());
    value.SetPower(normalized.Power());
  } else {
    value.SetPrefix(rounded);
  }
  return value;
}

}  // namespace

ScientificFloat Scientify(float value) {
  return ScientificFloat(value);
}

ScientificFloat Scientify(double value) {
  return ScientificFloat(value);
}

ScientificFloat ParseScientificFloat(std::string_view s) {
  const std::size_t length = s.size();
  const std::optional<float> v = ReadFloat(s.substr(0, std::min<std::size_t>(6, length)));
  // An empty string leaves here too, which keeps length - 1 below from wrapping around.
  if (!v || (*v == 0.0F && length == 1)) return {};
  const int power = static_cast<int>(std::min<std::size_t>(length - 1, std::numeric_limits<int>::max()));
  // The divisor matches the digits actually read: "123" gives 123 / 10^2 with power 2, while
  // longer text supplies six characters and needs 10^5.
  const int k = std::min(5, power);
  return {*v / Pow10f(k), power};
}

ScientificFloat ParseScientificFloatString(std::string_view s) {
  std::string lower(s);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
  const std::size_t first = lower.find('e');
  if (first == std::string::npos) {
    throw ScientificFloatFormatException("A scientific float text needs the letter 'e': \"" + std::string(s) + "\"");
  }
  // Like splitting at every 'e' and reading the first two parts.
  const std::size_t second = lower.find('e', first + 1);
  // The part views point into lower, so it has to stay alive and unchanged until both are read.
  const std::string_view text(lower);
  const std::string_view prefixText = text.substr(0, first);
  // For "1e2e3" this is "2"; whatever follows the second 'e' is ignored.
  const std::string_view powerText =
      text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
  const std::optional<float> prefix = ReadFloat(prefixText);
  if (!prefix) throw ScientificFloatFormatException("Unreadable prefix in \"" + std::string(s) + "\"");
  const std::optional<int> power = ReadInt(powerText);
  if (!power) throw ScientificFloatFormatException("Unreadable power in \"" + std::string(s) + "\"");
  if (*prefix == 0.0F && *power == 0) return {};
  return {*prefix, *power};
}

// nearbyint follows the current rounding mode, by default midpoints to even: 1.25E+5 with 1 digit
// scales to 12.5 and becomes 1.2E+5.
ScientificFloat& Round(ScientificFloat& value, int digits) {
  return RoundPrefix(value, digits, [](float x) { return std::nearbyint(x); });
}

// Floors toward negative infinity, so -1.21E+3 with 1 digit becomes -1.3E+3.
ScientificFloat& FloorToInt(ScientificFloat& value, int digits) {
  return RoundPrefix(value, digits, [](float x) { return std::floor(x); });
}

double ToDouble(const ScientificFloat& value) {
  return static_cast<double>(value);
}

std::string Beautify(const ScientificFloat& data, int decimalPlaces) {
  const int power = data.Power();
  if (power < 3) {
    const float whole = data.Prefix() * Pow10f(power);
    return Game::Scripts::Tools::detail::WholeNumberWithGroups(static_cast<double>(whole));
  }
  // Powers below 3, negative ones included, have already returned, so the remainder is 0, 1 or 2.
  // For 3.4567E+8 it is 2, giving 345.67 and the suffix "m".
  const float x = data.Prefix() * Pow10f(power % 3);
  const double rounded = std::nearbyint(static_cast<double>(x) * 1000.0) / 1000.0;
  return Game::Scripts::Tools::detail::FixedUpToDecimals(rounded, decimalPlaces) + PresentationPostFix(power);
}

std::string PresentationPostFix(int power) {
  const int n = power / 3;
  switch (n) {
    case 0:
      return "";
    case 1:
      return "k";
    case 2:
      return "m";
    case 3:
      return "b";
    case 4:
      return "t";
    default:
      break;
  }
  // Powers -1 and -2 already gave n = 0 by truncation; lower ones must stop here because index
  // would be negative.
  if (n < 0) return "";
  // Letter groups of growing width: 26^2 pairs, then 26^3 triples, and so on.
  std::int64_t index = n - 5;
  // The largest int powers need seven letters, and 26^7 exceeds 32 bits.
  std::int64_t groupSize = 26 * 26;
  std::size_t width = 2;
  // Skips whole groups until index counts within one width: n = 681 starts at 676, drops to 0 and
  // gets three letters, "aaa".
  while (index >= groupSize) {
    index -= groupSize;
    groupSize *= 26;
    ++width;
  }
  std::string letters(width, 'a');
  for (std::size_t i = width; i > 0; --i) {
    // Writes index in base 26 from the right: for n = 31, index 26 gives 'a' last and then 'b' in
    // front, "ba".
    letters[i - 1] = static_cast<char>('a' + index % 26);
    index /= 26;
  }
  return letters;
}

}  // namespace Mirevo::FloatingPoint::Extensions

/*
 * Turns doubles and integers into locale-independent text. The two grouping functions produce a
 * plain digit string and hand it to GroupDigits, while FixedUpToDecimals works on decimal digits
 * instead of binary arithmetic, so its rounding follows the digits a reader sees. Non-finite
 * doubles leave early through NonFiniteText, and a minus sign is decided only after rounding, so
 * no result reads "-0".
 */
#include "game/tools/detail/NumberText.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

namespace Game::Scripts::Tools::detail {

namespace {

std::string NonFiniteText(double value) {
  if (std::isnan(value)) return "NaN";
  return value < 0.0 ? "-Infinity" : "Infinity";
}

// Inserts ',' between groups of three digits of a plain digit string.
std::string GroupDigits(std::string_view digits, bool negative) {
  std::string text;
  text.reserve(digits.size() + digits.size() / 3 + 1);
  if (negative) text.push_back('-');
  // The first group takes the leftover digits, or three when the length divides evenly. "1234567"
  // has lead 1 and gets commas before indexes 1 and 4, giving "1,234,567"; "123456" has lead 3, so
  // no comma opens the text.
  const std::size_t lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i >= lead && (i - lead) % 3 == 0) text.push_back(',');
    text.push_back(digits[i]);
  }
  return text;
}

bool AllZero(std::string_view digits) {
  return std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0'; });
}

}  // namespace

std::string GroupedInteger(std::uint64_t magnitude, bool negative) {
  // The largest 64-bit magnitude has 20 digits, so the conversion always fits and its error code
  // can be ignored.
  std::array<char, 24> buffer{};
  const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude);
  (void)ec;
  const std::string_view digits(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
  return GroupDigits(digits, negative && magnitude != 0);
}

std::string WholeNumberWithGroups(double value) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  const double rounded = std::round(value);
  // Exact integer digits of the double; a result that rounds to zero prints without a sign.
  const std::string digits = fmt::format("{:.0f}", std::fabs(rounded));
  return GroupDigits(digits, rounded < 0.0 && !AllZero(digits));
}

std::string FixedUpToDecimals(double value, int maxDecimals) {
  // Must come before the digit work: infinity and NaN print without an exponent, so the search for
  // 'e' below would find nothing.
  if (!std::isfinite(value)) return NonFiniteText(value);
  // A negative count acts as 0, which also keeps the later cast to an unsigned size from wrapping.
  maxDecimals = std::clamp(maxDecimals, 0, 30);
  if (value == 0.0) return "0";

  // 15 significant digits: d.dddddddddddddde±XX.
  const std::string sci = fmt::format("{:.14e}", std::fabs(value));
  // For 12.345 the text is "1.23450000000000e+01", which yields mantissa "123450000000000" and
  // exponent 1.
  const std::size_t ePos = sci.find('e');
  std::string mantissa;
  mantissa.reserve(15);
  for (std::size_t i = 0; i < ePos; ++i) {
    if (sci[i] != '.') mantissa.push_back(sci[i]);
  }
  int exponent = 0;
  // from_chars accepts a leading '-' but not a '+', so only the plus is stepped over.
  std::from_chars(sci.data() + ePos + 1 + (sci[ePos + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);

  // Place the digits on a fixed grid: integer part, then fraction.
  std::string intPart;
  std::string fracPart;
  if (exponent >= 0) {
    const auto intDigits = static_cast<std::size_t>(exponent) + 1;
    // Large values run out of significant digits and are padded: 1e20 needs 21 integer digits, so
    // six zeros follow the 15 of the mantissa.
    if (intDigits >= mantissa.size()) {
      intPart = mantissa + std::string(intDigits - mantissa.size(), '0');
    } else {
      intPart = mantissa.substr(0, intDigits);
      fracPart = mantissa.substr(intDigits);
    }
  } else {
    intPart = "0";
    // 0.00123 has exponent -3, so two zeros go before the mantissa digits.
    fracPart = std::string(static_cast<std::size_t>(-exponent - 1), '0') + mantissa;
  }

  const auto keep = static_cast<std::size_t>(maxDecimals);
  if (fracPart.size() > keep) {
    // Read the first dropped digit before the resize removes it. For 12.345 with two decimals it
    // is '5', so "1234" becomes "1235" and splits into "12" and "35".
    const bool roundUp = fracPart[keep] >= '5';
    fracPart.resize(keep);
    if (roundUp) {
      // Carry through the kept decimals, then the integer digits.
      std::string all = intPart + fracPart;
      std::size_t i = all.size();
      while (i > 0) {
        --i;
        if (all[i] == '9') {
          all[i] = '0';
        } else {
          ++all[i];
          break;
        }
        // Reached at index 0 only when every digit was a 9: 999.996 with two decimals turns
        // "99999" into "00000", then "100000".
        if (i == 0) all.insert(all.begin(), '1');
      }
      // The number of decimals is unchanged, so splitting from the right gives any extra carry
      // digit to the integer part.
      const std::size_t intSize = all.size() - fracPart.size();
      intPart = all.substr(0, intSize);
      fracPart = all.substr(intSize);
    }
  }
  while (!fracPart.empty() && fracPart.back() == '0') fracPart.pop_back();

  // Tested on the rounded digits: -0.001 with two decimals prints "0".
  const bool negative = value < 0.0 && !(AllZero(intPart) && fracPart.empty());
  std::string text;
  text.reserve(intPart.size() + fracPart.size() + 2);
  if (negative) text.push_back('-');
  text += intPart;
  if (!fracPart.empty()) {
    text.push_back('.');
    text += fracPart;
  }
  return text;
}

}  // namespace Game::Scripts::Tools::detail

#include "utils/detail/JsonNumberParser.h"

#include <charconv>
#include <cstddef>
#include <limits>
#include <system_error>

namespace ZelkorUtils::detail {

namespace {

// Exponents are clamped here while scanning; anything beyond is out of range for both types.
constexpr std::int64_t kExponentClamp = 1'000'000;

bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// A number word split into its parts. The mantissa runs from the first digit
// or "." to the end of the exponent, sign and trailing sign excluded.
struct NumberParts {
  bool negative = false;
  std::string_view integerDigits;
  std::string_view fractionDigits;
  std::int64_t exponent = 0;
  const char* mantissaBegin = nullptr;
  const char* mantissaEnd = nullptr;
};

std::size_t ScanDigits(std::string_view word, std::size_t pos) noexcept {
  while (pos < word.size() && IsDigit(word[pos])) {
    ++pos;
  }
  return pos;
}

// Grammar: ["-"] digits ["." digits] [("e"|"E") ["+"|"-"] digits] [trailing "+"|"-"],
// with at least one mantissa digit; the trailing sign only without a leading one.
bool Split(std::string_view word, bool allowPoint, NumberParts& parts) noexcept {
  std::size_t pos = 0;
  const bool leadingSign = pos < word.size() && word[pos] == '-';
  if (leadingSign) {
    parts.negative = true;
    ++pos;
  }
  parts.mantissaBegin = word.data() + pos;
  std::size_t end = ScanDigits(word, pos);
  parts.integerDigits = word.substr(pos, end - pos);
  pos = end;
  if (allowPoint && pos < word.size() && word[pos] == '.') {
    end = ScanDigits(word, pos + 1);
    parts.fractionDigits = word.substr(pos + 1, end - pos - 1);
    pos = end;
  }
  if (parts.integerDigits.empty() && parts.fractionDigits.empty()) {
    return false;
  }
  if (pos < word.size() && (word[pos] == 'e' || word[pos] == 'E')) {
    std::size_t digitsAt = pos + 1;
    bool negativeExponent = false;
    if (digitsAt < word.size() && (word[digitsAt] == '+' || word[digitsAt] == '-')) {
      negativeExponent = word[digitsAt] == '-';
      ++digitsAt;
    }
    end = ScanDigits(word, digitsAt);
    // An "e" without digits is not an exponent; it is left over and fails below.
    if (end > digitsAt) {
      std::int64_t exponent = 0;
      for (std::size_t i = digitsAt; i < end; ++i) {
        exponent = exponent * 10 + (word[i] - '0');
        if (exponent > kExponentClamp) {
          exponent = kExponentClamp;
        }
      }
      parts.exponent = negativeExponent ? -exponent : exponent;
      pos = end;
    }
  }
  parts.mantissaEnd = word.data() + pos;
  if (!leadingSign && pos < word.size() && (word[pos] == '+' || word[pos] == '-')) {
    parts.negative = word[pos] == '-';
    ++pos;
  }
  return pos == word.size();
}

// Digit i of the concatenated integer and fraction digits.
char DigitAt(const NumberParts& parts, std::size_t i) noexcept {
  return i < parts.integerDigits.size() ? parts.integerDigits[i]
                                        : parts.fractionDigits[i - parts.integerDigits.size()];
}

}  // namespace

std::int64_t JsonNumberParser::ParseInteger(std::string_view word) noexcept {
  return TryParseInteger(word).value_or(0);
}

bool JsonNumberParser::IsNumber(std::string_view word) noexcept {
  NumberParts parts;
  return Split(word, true, parts);
}

std::optional<std::int64_t> JsonNumberParser::TryParseInteger(std::string_view word) noexcept {
  // The common case, a plain decimal that cannot overflow.
  {
    const std::size_t start = !word.empty() && word[0] == '-' ? 1 : 0;
    if (word.size() > start && word.size() - start <= 18) {
      std::int64_t value = 0;
      std::size_t i = start;
      while (i < word.size() && IsDigit(word[i])) {
        value = value * 10 + (word[i] - '0');
        ++i;
      }
      if (i == word.size()) {
        return start == 1 ? -value : value;
      }
    }
  }

  NumberParts parts;
  if (!Split(word, false, parts)) {
    return std::nullopt;
  }
  const std::size_t count = parts.integerDigits.size() + parts.fractionDigits.size();
  std::size_t first = 0;
  while (first < count && DigitAt(parts, first) == '0') {
    ++first;
  }
  if (first == count) {
    return std::int64_t{0};
  }
  std::size_t last = count;
  std::int64_t scale = parts.exponent - static_cast<std::int64_t>(parts.fractionDigits.size());
  while (DigitAt(parts, last - 1) == '0') {
    --last;
    ++scale;
  }
  // Whole numbers only, and at most 19 digits before the range check.
  constexpr std::int64_t kMaxDigits = 19;
  if (scale < 0 || static_cast<std::int64_t>(last - first) + scale > kMaxDigits) {
    return std::nullopt;
  }
  std::uint64_t magnitude = 0;
  for (std::size_t i = first; i < last; ++i) {
    magnitude = magnitude * 10U + static_cast<std::uint64_t>(DigitAt(parts, i) - '0');
  }
  constexpr std::uint64_t kTenthOfMax = std::numeric_limits<std::uint64_t>::max() / 10U;
  for (std::int64_t i = 0; i < scale; ++i) {
    if (magnitude > kTenthOfMax) {
      return std::nullopt;
    }
    magnitude *= 10U;
  }
  constexpr auto kMaxPositive = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (magnitude > kMaxPositive + (parts.negative ? 1U : 0U)) {
    return std::nullopt;
  }
  // Two's complement negation in unsigned arithmetic also covers the minimum value.
  return parts.negative ? static_cast<std::int64_t>(~magnitude + 1U) : static_cast<std::int64_t>(magnitude);
}

double JsonNumberParser::ParseDouble(std::string_view word) noexcept {
  NumberParts parts;
  if (!Split(word, true, parts)) {
    return 0.0;
  }
  double value = 0.0;
  const auto result = std::from_chars(parts.mantissaBegin, parts.mantissaEnd, value, std::chars_format::general);
  if (result.ptr != parts.mantissaEnd) {
    return 0.0;
  }
  if (result.ec == std::errc::result_out_of_range) {
    // Decide between overflow and underflow from the decimal magnitude.
    const std::size_t count = parts.integerDigits.size() + parts.fractionDigits.size();
    std::size_t first = 0;
    while (first < count && DigitAt(parts, first) == '0') {
      ++first;
    }
    const std::int64_t magnitude =
        static_cast<std::int64_t>(parts.integerDigits.size()) - static_cast<std::int64_t>(first) + parts.exponent;
    value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (result.ec != std::errc{}) {
    return 0.0;
  }
  return parts.negative ? -value : value;
}

}  // namespace ZelkorUtils::detail

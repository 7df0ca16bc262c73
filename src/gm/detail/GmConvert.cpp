/*
 * Converts between text, decoded JSON values and C++ numbers, booleans and dates, with fixed
 * spellings that no locale can change. The number parsers trim blanks, check the characters by
 * hand and only then give a rebuilt string to std::from_chars; in the optional results, an empty
 * one means the input was refused. The JSON conversions branch on the kind of the value and send
 * strings through the same text parsers, so both routes accept the same spellings. Formatting lets
 * fmt find the shortest digits and then adjusts the spelling. No state is kept between calls.
 */
#include "gm/detail/GmConvert.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

#include <fmt/format.h>

namespace ZelkorGM::detail {
namespace {

// The range from '\t' to '\r' takes in tab, line feed, vertical tab, form feed and carriage
// return. Unlike std::isspace, the test does not depend on the C locale and accepts negative char
// values.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Returns a view into the caller's characters, so it lives no longer than they do. A text of
// blanks alone becomes empty.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Folds ASCII letters only; other bytes pass through unchanged, so comparisons stay independent of
// the locale.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// Takes the sign off before checking the digits, because std::from_chars does not accept a leading
// '+'. Since only digits may follow, "+-5", "1,000" and "1.0" are all refused.
template <class T>
std::optional<T> ParseInteger(std::string_view text) {
  text = Trim(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  for (const char c : text) {
    if (!IsDigit(c)) return std::nullopt;
  }
  // Parse the magnitude with the sign attached, so the most negative value fits.
  std::string digits = negative ? "-" : "";
  digits.append(text);
  T value{};
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // A value too large for T is an error, not a wrapped result: for 32 bits "2147483648" gives
  // nothing, while "-2147483648" is read.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// Entry i is month i + 1. The first three letters of each name are unique, which ParseDate needs
// to match short names without ambiguity.
constexpr std::array<std::string_view, 12> kMonths{"January", "February", "March",     "April",   "May",      "June",
                                                   "July",    "August",   "September", "October", "November", "December"};

// The ok() test must come before the conversion to sys_days, which would otherwise carry an
// impossible day into the next month, turning 30 February into a date in March.
std::optional<ZelkorUtils::DateTime> MakeDate(int year, unsigned month, unsigned day) {
  const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}};
  if (!date.ok()) return std::nullopt;
  return ZelkorUtils::DateTime{std::chrono::sys_days{date}};
}

// Reads an unsigned number of one to maxDigits digits. The callers pass at most 4, so the value
// fits an int and the result of from_chars needs no check.
std::optional<int> SmallNumber(std::string_view text, std::size_t maxDigits) {
  if (text.empty() || text.size() > maxDigits) return std::nullopt;
  for (const char c : text) {
    if (!IsDigit(c)) return std::nullopt;
  }
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// Turns fmt's spelling into the one used in stored texts: "1e+20" becomes "1E+20", and the special
// values become words. NaN loses its sign.
std::string DotNetStyle(std::string text) {
  if (text == "inf") return "Infinity";
  if (text == "-inf") return "-Infinity";
  if (text == "nan" || text == "-nan") return "NaN";
  for (char& c : text) {
    if (c == 'e') c = 'E';
  }
  return text;
}

}  // namespace

std::optional<std::int32_t> GmConvert::ParseInt32(std::string_view text) { return ParseInteger<std::int32_t>(text); }

std::optional<std::int64_t> GmConvert::ParseInt64(std::string_view text) { return ParseInteger<std::int64_t>(text); }

// Works in stages: sign, special words, digits with optional commas, fraction, exponent. The
// accepted characters are copied to clean, so "-1,000.5" is finally read as "-1000.5".
std::optional<double> GmConvert::ParseDouble(std::string_view text) {
  text = Trim(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // The words are compared after the sign is removed, so "-Infinity" works and "-NaN" is plain
  // NaN. The short form "inf" is refused later for having no digits.
  if (EqualsIgnoreCase(text, "Infinity")) {
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  }
  if (EqualsIgnoreCase(text, "NaN")) return std::numeric_limits<double>::quiet_NaN();

  // Rebuild the number without thousands separators, then read it exactly.
  std::string clean = negative ? "-" : "";
  std::size_t i = 0;
  std::size_t mantissaDigits = 0;
  std::size_t integralDigits = 0;
  bool seenComma = false;
  // A comma counts only after a digit, so ",5" is refused. Group sizes are not checked: "1,0,00"
  // reads as 1000.
  while (i < text.size() && (IsDigit(text[i]) || (text[i] == ',' && (mantissaDigits > 0 || seenComma)))) {
    if (text[i] == ',') {
      seenComma = true;
    } else {
      clean += text[i];
      ++mantissaDigits;
      ++integralDigits;
    }
    ++i;
  }
  if (i < text.size() && text[i] == '.') {
    clean += '.';
    ++i;
    while (i < text.size() && IsDigit(text[i])) {
      clean += text[i];
      ++mantissaDigits;
      ++i;
    }
  }
  // One digit on either side of the point is enough: "5." and ".5" pass, while "." and the empty
  // text stop here.
  if (mantissaDigits == 0) return std::nullopt;
  long exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    clean += 'e';
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      clean += text[i];
      ++i;
    }
    const std::size_t start = i;
    while (i < text.size() && IsDigit(text[i])) {
      clean += text[i];
      ++i;
    }
    // An exponent mark needs at least one digit after it, so "1e" and "1e+" are refused.
    if (i == start) return std::nullopt;
    exponent = std::strtol(clean.c_str() + clean.find('e') + 1, nullptr, 10);
  }
  // Leftover characters refuse the whole text, so "1.5x" does not read as 1.5.
  if (i != text.size()) return std::nullopt;

  double value = 0.0;
  const auto [end, error] = std::from_chars(clean.data(), clean.data() + clean.size(), value);
  if (error == std::errc::result_out_of_range) {
    // Too large becomes an infinity, too small a zero, as the invariant parser does.
    const bool huge = exponent + static_cast<long>(integralDigits) > 0;
    const double magnitude = huge ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -magnitude : magnitude;
  }
  if (error != std::errc() || end != clean.data() + clean.size()) return std::nullopt;
  return value;
}

std::optional<float> GmConvert::ParseFloat(std::string_view text) {
  const std::optional<double> value = ParseDouble(text);
  if (!value) return std::nullopt;
  return static_cast<float>(*value);
}

std::optional<bool> GmConvert::ParseBool(std::string_view text) {
  text = Trim(text);
  if (EqualsIgnoreCase(text, "True")) return true;
  if (EqualsIgnoreCase(text, "False")) return false;
  return std::nullopt;
}

// Keeps the leading digits and at most one fraction, then parses that piece: "1.2.3" is cut to
// "1.2". A text that starts with anything but a digit, such as "v1.4", gives 0, the same result as
// version "0".
float GmConvert::ParseVersion(std::string_view text) {
  text = Trim(text);
  std::size_t end = 0;
  while (end < text.size() && IsDigit(text[end])) ++end;
  if (end == 0) return 0.0F;
  // The point is taken only when a digit follows it, so "2.x" is cut to "2". The bound on end + 1
  // keeps the look-ahead inside the text.
  if (end + 1 < text.size() && text[end] == '.' && IsDigit(text[end + 1])) {
    ++end;
    while (end < text.size() && IsDigit(text[end])) ++end;
  }
  return ParseFloat(text.substr(0, end)).value_or(0.0F);
}

// The value goes to fmt as a float. Widened to double first, 1.4F would print as
// "1.399999976158142" rather than "1.4".
std::string GmConvert::FormatFloat(float value) { return DotNetStyle(fmt::format("{}", value)); }

std::string GmConvert::FormatDouble(double value) { return DotNetStyle(fmt::format("{}", value)); }

// A None value converts to 0 here, while the To template tests for None first and returns nothing.
// Lists and maps have no integer form.
std::optional<std::int64_t> GmConvert::ToInt64(const ZelkorUtils::JsonValue& value) {
  using Kind = ZelkorUtils::JsonValue::Kind;
  switch (value.GetKind()) {
    case Kind::None:
      return 0;
    case Kind::Bool:
      return *value.AsBool() ? 1 : 0;
    case Kind::Integer:
      return value.AsInteger();
    case Kind::Double: {
      // Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives
      // 4. Rounding comes before the range test, so the test sees the value that is cast.
      const double rounded = std::nearbyint(*value.AsDouble());
      // 2^63 is the first double outside the range; the lower end is exact.
      if (!std::isfinite(rounded) || rounded < -9223372036854775808.0 || rounded >= 9223372036854775808.0) {
        return std::nullopt;
      }
      return static_cast<std::int64_t>(rounded);
    }
    case Kind::String:
      // Strings follow the integer grammar, so the string "1.5" is refused although the number 1.5
      // becomes 2.
      return ParseInt64(*value.AsString());
    case Kind::List:
    case Kind::Map:
      return std::nullopt;
  }
  return std::nullopt;
}

// Converts at 64 bits and then checks the range, so 3000000000 is refused instead of wrapping to a
// negative number.
std::optional<std::int32_t> GmConvert::ToInt32(const ZelkorUtils::JsonValue& value) {
  const std::optional<std::int64_t> wide = ToInt64(value);
  if (!wide || *wide < std::numeric_limits<std::int32_t>::min() || *wide > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(*wide);
}

std::optional<double> GmConvert::ToDouble(const ZelkorUtils::JsonValue& value) {
  using Kind = ZelkorUtils::JsonValue::Kind;
  switch (value.GetKind()) {
    case Kind::None:
      return 0.0;
    case Kind::Bool:
      return *value.AsBool() ? 1.0 : 0.0;
    case Kind::Integer:
      // Integers beyond 2^53 may lose their last digits: 9007199254740993 becomes
      // 9007199254740992.
      return static_cast<double>(*value.AsInteger());
    case Kind::Double:
      return value.AsDouble();
    case Kind::String:
      return ParseDouble(*value.AsString());
    case Kind::List:
    case Kind::Map:
      return std::nullopt;
  }
  return std::nullopt;
}

// Numbers are true when they differ from zero, which includes NaN. Strings must spell the word, so
// the string "1" gives nothing while the integer 1 gives true.
std::optional<bool> GmConvert::ToBool(const ZelkorUtils::JsonValue& value) {
  using Kind = ZelkorUtils::JsonValue::Kind;
  switch (value.GetKind()) {
    case Kind::None:
      return false;
    case Kind::Bool:
      return value.AsBool();
    case Kind::Integer:
      return *value.AsInteger() != 0;
    case Kind::Double:
      return *value.AsDouble() != 0.0;
    case Kind::String:
      return ParseBool(*value.AsString());
    case Kind::List:
    case Kind::Map:
      return std::nullopt;
  }
  return std::nullopt;
}

std::string GmConvert::FormatLongDate(ZelkorUtils::DateTime time) {
  // Floor, unlike truncation, keeps times before 1970 on their own day: one second before the
  // epoch is 31 December 1969.
  const std::chrono::year_month_day date{std::chrono::floor<std::chrono::days>(time)};
  return fmt::format("{:02} {} {:04}", static_cast<unsigned>(date.day()),
                     kMonths[static_cast<unsigned>(date.month()) - 1U], static_cast<int>(date.year()));
}

// The shape of the text selects the form. Once the length and both dashes fit the numeric form, a
// bad field refuses the text without trying the other form.
std::optional<ZelkorUtils::DateTime> GmConvert::ParseDate(std::string_view text) {
  text = Trim(text);
  // "2026-01-05"
  if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
    const auto year = SmallNumber(text.substr(0, 4), 4);
    const auto month = SmallNumber(text.substr(5, 2), 2);
    const auto day = SmallNumber(text.substr(8, 2), 2);
    if (!year || !month || !day) return std::nullopt;
    return MakeDate(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day));
  }
  // "05 January 2026" (the month name in any letter case, or its first three letters)
  const std::size_t first = text.find(' ');
  const std::size_t last = text.rfind(' ');
  // Two separate blanks are needed to split off day and year, so "January 2026" is refused.
  if (first == std::string_view::npos || first == last) return std::nullopt;
  const auto day = SmallNumber(text.substr(0, first), 2);
  // With "5 jan 2026" the blanks are at 1 and 6, the middle part is "jan", and entry 0 matches as
  // month 1. Trimming allows extra blanks around the name.
  const std::string_view monthName = Trim(text.substr(first + 1, last - first - 1));
  const auto year = SmallNumber(text.substr(last + 1), 4);
  if (!day || !year) return std::nullopt;
  for (std::size_t m = 0; m < kMonths.size(); ++m) {
    if (EqualsIgnoreCase(monthName, kMonths[m]) || EqualsIgnoreCase(monthName, kMonths[m].substr(0, 3))) {
      return MakeDate(*year, static_cast<unsigned>(m + 1), static_cast<unsigned>(*day));
    }
  }
  return std::nullopt;
}

std::string GmConvert::FormatGeneralDateTime(ZelkorUtils::DateTime time) {
  const auto day = std::chrono::floor<std::chrono::days>(time);
  const std::chrono::year_month_day date{day};
  // Subtracting the floored day leaves a time from 00:00:00 up to the next midnight, even before
  // 1970. Fractions of a second are dropped, so 13:04:59.9 prints as 13:04:59.
  const std::chrono::hh_mm_ss clock{std::chrono::floor<std::chrono::seconds>(time - day)};
  return fmt::format("{:02}/{:02}/{:04} {:02}:{:02}:{:02}", static_cast<unsigned>(date.month()),
                     static_cast<unsigned>(date.day()), static_cast<int>(date.year()), clock.hours().count(),
                     clock.minutes().count(), clock.seconds().count());
}

}  // namespace ZelkorGM::detail

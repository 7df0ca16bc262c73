/*
 * Turns type-erased values into the exact type a stat holds, and stat contents into text. A setter
 * converts its input, compares the result with Current and returns false when nothing changed;
 * otherwise it stores the value and hands over to the base setter, which raises the dirty flag.
 * Loading uses the same conversions but skips the comparison, the date bounds and the dirty flag.
 * Input that does not convert throws before Current is touched, so a failed call leaves the stat
 * as it was.
 */
#include "game/flow/stats/Stats.h"

#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>

namespace Velmora::Plugins::VelStats::Models {
namespace {

// Converts to an integer type the way a numeric conversion does: round half to even, fail when out of range.
template <class I>
I IntegerFrom(double v, const char* what) {
  // NaN must be caught here: both comparisons in the range check below are false for it, and
  // casting it to an integer is undefined. Text can bring such values in, since from_chars accepts
  // "nan" and "inf".
  if (!std::isfinite(v)) throw InvalidCastException(fmt::format("{} cannot take a value that is not finite", what));
  const double r = std::nearbyint(v);
  // The range is tested after rounding: for a 32-bit int 2147483647.4 rounds down and fits, while
  // 2147483647.5 rounds up to 2147483648 and throws.
  if (r < static_cast<double>(std::numeric_limits<I>::min()) || r > static_cast<double>(std::numeric_limits<I>::max())) {
    throw InvalidCastException(fmt::format("{} cannot hold {}", what, v));
  }
  return static_cast<I>(r);
}

// any_cast matches the stored type exactly and never widens, so each accepted type needs its own
// test. A type without one, such as DateTime, ends at the last throw.
double DoubleFrom(const std::any& value) {
  if (const auto* p = std::any_cast<std::int32_t>(&value)) return *p;
  if (const auto* p = std::any_cast<std::int64_t>(&value)) return static_cast<double>(*p);
  if (const auto* p = std::any_cast<float>(&value)) return static_cast<double>(*p);
  if (const auto* p = std::any_cast<double>(&value)) return *p;
  if (const auto* p = std::any_cast<bool>(&value)) return *p ? 1.0 : 0.0;
  if (const auto* p = std::any_cast<std::uint32_t>(&value)) return *p;
  const std::string* text = std::any_cast<std::string>(&value);
  // Declared outside the branch so that text can still point at it during parsing.
  std::string fromChars;
  if (text == nullptr) {
    if (const auto* c = std::any_cast<const char*>(&value)) {
      fromChars = *c;
      text = &fromChars;
    }
  }
  if (text != nullptr) {
    double d = 0.0;
    const char* begin = text->data();
    const char* end = begin + text->size();
    auto [ptr, ec] = std::from_chars(begin, end, d);
    // The whole text has to be consumed: "12.5" parses, while "12.5x" stops early at the x and
    // throws.
    if (ec == std::errc() && ptr == end && begin != end) return d;
    throw InvalidCastException(fmt::format("'{}' is not a number", *text));
  }
  throw InvalidCastException(std::string("value of type ") + value.type().name() + " is not a number");
}

}  // namespace

namespace detail {

template <>
std::int32_t ConvertTo<std::int32_t>(const std::any& value) {
  if (const auto* p = std::any_cast<std::int32_t>(&value)) return *p;
  return IntegerFrom<std::int32_t>(DoubleFrom(value), "a 32-bit int");
}

template <>
std::int64_t ConvertTo<std::int64_t>(const std::any& value) {
  // Integers and ticks return before DoubleFrom because a double has 53 significant bits:
  // 9007199254740993 would come back as 9007199254740992.
  if (const auto* p = std::any_cast<std::int64_t>(&value)) return *p;
  if (const auto* p = std::any_cast<std::int32_t>(&value)) return *p;
  if (const auto* p = std::any_cast<DateTime>(&value)) return p->Ticks;
  return IntegerFrom<std::int64_t>(DoubleFrom(value), "a 64-bit int");
}

template <>
float ConvertTo<float>(const std::any& value) {
  if (const auto* p = std::any_cast<float>(&value)) return *p;
  return static_cast<float>(DoubleFrom(value));
}

// Numbers are true when they differ from zero, without rounding, so 0.5 is true. A std::string
// must be one of the four spellings; "1" throws.
template <>
bool ConvertTo<bool>(const std::any& value) {
  if (const auto* p = std::any_cast<bool>(&value)) return *p;
  if (const auto* s = std::any_cast<std::string>(&value)) {
    if (*s == "True" || *s == "true") return true;
    if (*s == "False" || *s == "false") return false;
    throw InvalidCastException(fmt::format("'{}' is not a bool", *s));
  }
  return DoubleFrom(value) != 0.0;
}

template <>
std::string ConvertTo<std::string>(const std::any& value) {
  if (const auto* p = std::any_cast<std::string>(&value)) return *p;
  if (const auto* c = std::any_cast<const char*>(&value)) return *c;
  if (const auto* b = std::any_cast<bool>(&value)) return *b ? "True" : "False";
  if (const auto* i = std::any_cast<std::int32_t>(&value)) return std::to_string(*i);
  if (const auto* l = std::any_cast<std::int64_t>(&value)) return std::to_string(*l);
  if (const auto* f = std::any_cast<float>(&value)) return fmt::format("{}", *f);
  if (const auto* d = std::any_cast<DateTime>(&value)) return d->ToString();
  throw InvalidCastException(std::string("value of type ") + value.type().name() + " has no text form");
}

}  // namespace detail

void BaseStat::ValidateType(std::type_index type) const {
  if (type != GetStatType()) {
    throw InvalidCastException(fmt::format("the stat holds {}, not {}", TypeDisplayName(GetStatType()),
                                           TypeDisplayName(type)));
  }
}

// Derived setters store their value first and then call this with an empty any, so the argument is
// ignored. The result true means "changed".
bool BaseStat::SetValue(std::any /*value*/) {
  SetIsDirty(true);
  return true;
}

std::string TypeDisplayName(std::type_index type) {
  if (type == typeid(std::int32_t)) return "int";
  if (type == typeid(float)) return "float";
  if (type == typeid(std::int64_t)) return "long";
  if (type == typeid(bool)) return "bool";
  if (type == typeid(std::string)) return "string";
  if (type == typeid(DateTime)) return "DateTime";
  return type.name();
}

std::string DateTime::ToString() const {
  // Days from the civil calendar (proleptic Gregorian), as the 0001-01-01 tick origin assumes.
  constexpr std::int64_t kTicksPerSecond = 10'000'000;
  constexpr std::int64_t kTicksPerDay = kTicksPerSecond * 86'400;
  // Division truncates toward zero, so this split into days and seconds holds for ticks of zero or
  // more.
  const std::int64_t days = Ticks / kTicksPerDay;
  const std::int64_t secondsOfDay = (Ticks % kTicksPerDay) / kTicksPerSecond;
  // Shift to days since 0000-03-01 for the civil-from-days algorithm.
  const std::int64_t z = days + 306;
  // The Gregorian calendar repeats every 400 years, which is 146097 days. Tick 0 gives z 306, era
  // 0, doy 306 and mp 10, hence day 1 and month 1.
  const std::int64_t era = z / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t year = yoe + era * 400;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  // Years are counted from March here, so January and February belong to the next calendar year;
  // tick 0 moves from year 0 to 1 and prints "01/01/0001 00:00:00".
  if (month <= 2) ++year;
  return fmt::format("{:02}/{:02}/{:04} {:02}:{:02}:{:02}", month, day, year, secondsOfDay / 3600,
                     (secondsOfDay / 60) % 60, secondsOfDay % 60);
}

bool DateStat::SetValue(std::any value) {
  const std::int64_t ticks = std::clamp(detail::ConvertTo<std::int64_t>(value), Min, Max);
  if (ticks == Current) return false;
  Current = ticks;
  return BaseStat::SetValue({});
}

void DateStat::LoadStored(std::any value) { Current = detail::ConvertTo<std::int64_t>(value); }

bool BoolStat::SetValue(std::any value) {
  const bool v = detail::ConvertTo<bool>(value);
  if (v == Current) return false;
  Current = v;
  return BaseStat::SetValue({});
}

// Does not call Reconstruct; LoadStored does. The containers change their items first and then
// pass the dumped JSON here, so nothing is parsed back.
bool StringStat::SetValue(std::any value) {
  std::string v = detail::ConvertTo<std::string>(value);
  if (v == Current) return false;
  Current = std::move(v);
  return BaseStat::SetValue({});
}

}  // namespace Velmora::Plugins::VelStats::Models

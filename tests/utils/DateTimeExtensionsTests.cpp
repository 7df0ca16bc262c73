/*
 * Checks that FromUnixTimestamp turns 64-bit milliseconds and 32-bit seconds since 1970 into the
 * right DateTime, with expected values built from calendar parts by Utc, and that zero or negative
 * input gives MinValue instead of the epoch.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "utils/DateTimeExtensions.h"

namespace ZelkorUtils {
namespace {

using std::chrono::sys_days;
using namespace std::chrono_literals;

constexpr DateTime Utc(int y, unsigned m, unsigned d) {
  return DateTime{sys_days{std::chrono::year{y} / std::chrono::month{m} / std::chrono::day{d}}};
}

TEST(DateTimeExtensionsTest, MinValueIsYearOne) {
  EXPECT_EQ(DateTimeExtensions::MinValue, Utc(1, 1, 1));
}

TEST(DateTimeExtensionsTest, MillisecondsFromEpoch) {
  struct Case {
    std::int64_t timestamp;
    DateTime expected;
  };
  const Case cases[] = {
      {86'400'000, Utc(1970, 1, 2)},
      {1, Utc(1970, 1, 1) + 1ms},
      {1'700'000'000'123, Utc(2023, 11, 14) + 22h + 13min + 20s + 123ms},
      {0, DateTimeExtensions::MinValue},
      {-1, DateTimeExtensions::MinValue},
      {INT64_MIN, DateTimeExtensions::MinValue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timestamp);
    EXPECT_EQ(DateTimeExtensions::FromUnixTimestamp(c.timestamp), c.expected);
  }
}

TEST(DateTimeExtensionsTest, SecondsFromEpoch) {
  struct Case {
    // The integer type alone selects the unit, so this field must stay 32-bit: 86,400 means one
    // day as seconds, but only 86.4 seconds as milliseconds.
    std::int32_t timestamp;
    DateTime expected;
  };
  const Case cases[] = {
      {86'400, Utc(1970, 1, 2)},
      {2'147'483'647, Utc(2038, 1, 19) + 3h + 14min + 7s},
      {0, DateTimeExtensions::MinValue},
      {-86'400, DateTimeExtensions::MinValue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timestamp);
    EXPECT_EQ(DateTimeExtensions::FromUnixTimestamp(c.timestamp), c.expected);
  }
}

}  // namespace
}  // namespace ZelkorUtils

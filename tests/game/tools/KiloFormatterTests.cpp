/*
 * Two tables of numbers and expected texts are run through the int and 64-bit overloads of
 * KiloFormat, and a last test repeats a few conversions under a foreign global locale. Up to 9999
 * the text is the whole number with '.' between thousands; from 10000 on it is cut to one decimal
 * and given a suffix. That locale is shared by the whole process, so the last test must put it
 * back.
 */
#include "game/tools/KiloFormatter.h"

#include "game/tools/Extensions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <locale>
#include <string>

namespace {

namespace KiloFormatter = Game::Scripts::Tools::KiloFormatter;

TEST(KiloFormatterTest, KiloFormatInt) {
  struct Case {
    int num;
    const char* text;
  };
  // Decimals are cut, not rounded, and a zero decimal is dropped: 15550 gives 15.5K, 1999999 gives
  // 1.9M, and 10099 gives 10K.
  const Case cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1.000"},
      {1050, "1.050"},
      {9999, "9.999"},
      {-9999, "-9.999"},
      {10000, "10K"},
      {10099, "10K"},
      {15550, "15.5K"},
      {999999, "999.9K"},
      {1000000, "1M"},
      {1999999, "1.9M"},
      {1000000000, "1B"},
      {2147483647, "2.1B"},
      {-12345, "-12.3K"},
      {-10000, "-10K"},
      // The most negative int has no positive counterpart; it must still format.
      {std::numeric_limits<int>::min(), "-2.1B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.num);
    EXPECT_EQ(KiloFormatter::KiloFormat(c.num), c.text);
  }
}

TEST(KiloFormatterTest, KiloFormat64Bit) {
  struct Case {
    std::int64_t num;
    const char* text;
  };
  const Case cases[] = {
      {9999, "9.999"},
      {999999, "999.9K"},
      {1500000, "1.5M"},
      {2147483647, "2.1B"},
      {999999999999, "999.9B"},
      {1000000000000, "1T"},
      {-1250000000000, "-1.2T"},
      {std::numeric_limits<std::int64_t>::max(), "9223372T"},
      {std::numeric_limits<std::int64_t>::min(), "-9223372T"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.num);
    EXPECT_EQ(KiloFormatter::KiloFormat(c.num), c.text);
  }
}

// A culture that groups with '.' and uses ',' as decimal mark.
class CommaDecimal : public std::numpunct<char> {
 protected:
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // The string holds the byte value 3, a group size, not the character '3'.
  std::string do_grouping() const override { return "\3"; }
};

TEST(KiloFormatterTest, TextDoesNotDependOnTheProcessLocale) {
  // The locale takes ownership of the facet, so nothing here deletes it. The texts are collected
  // first and checked after the old locale is back, which keeps the test framework's own output
  // out of the foreign format.
  const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
  const std::string small = KiloFormatter::KiloFormat(9999);
  const std::string kilo = KiloFormatter::KiloFormat(15550);
  const std::string beautified =
      Mirevo::FloatingPoint::Extensions::Beautify(Mirevo::FloatingPoint::ScientificFloat(1.25F, 4), 2);
  const std::string scientific = Mirevo::FloatingPoint::ScientificFloat(1.5F, 3).ToString();
  std::locale::global(previous);
  EXPECT_EQ(small, "9.999");
  EXPECT_EQ(kilo, "15.5K");
  EXPECT_EQ(beautified, "12.5k");
  EXPECT_EQ(scientific, "1.5E+3");
}

}  // namespace

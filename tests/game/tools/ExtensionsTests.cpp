/*
 * Checks how a ScientificFloat, a prefix times a power of ten, is parsed, shown, rounded, scaled
 * and converted. Most tests walk a table of cases and compare prefix and power separately, so a
 * result with the right value but an unnormalised prefix fails.
 */
#include "game/tools/Extensions.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>

namespace {

using Mirevo::FloatingPoint::ScientificFloat;
using Mirevo::FloatingPoint::ScientificFloatArgumentException;
using Mirevo::FloatingPoint::ScientificFloatFormatException;
namespace Extensions = Mirevo::FloatingPoint::Extensions;

// The prefix may differ by a few units in the last place, the power not at all.
void ExpectValue(const ScientificFloat& actual, float prefix, int power) {
  EXPECT_FLOAT_EQ(actual.Prefix(), prefix) << actual.ToString();
  EXPECT_EQ(actual.Power(), power) << actual.ToString();
}

TEST(ExtensionsTest, ParseScientificFloatReadsDigitStrings) {
  struct Case {
    const char* text;
    float prefix;
    int power;
  };
  // The power is the number of digits minus one, and the prefix keeps the first six digits without
  // rounding: "1234567" gives 1.23456 and not 1.23457. Empty text and text that isn't a number
  // read as zero.
  const Case cases[] = {
      {"1234567", 1.23456F, 6}, {"5", 5.0F, 0},  {"12", 1.2F, 1}, {"999999", 9.99999F, 5},
      {"0", 0.0F, 0},           {"", 0.0F, 0},   {"abc", 0.0F, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ExpectValue(Extensions::ParseScientificFloat(c.text), c.prefix, c.power);
  }
  // Leading zeros leave the prefix below 1.
  EXPECT_THROW(Extensions::ParseScientificFloat("0123"), ScientificFloatArgumentException);
}

TEST(ExtensionsTest, ParseScientificFloatStringReadsPrefixAndPower) {
  struct Case {
    const char* text;
    float prefix;
    int power;
  };
  // The prefix is normalised after reading: 123.4e1 becomes 1.234 with power 3.
  const Case cases[] = {
      {"1.5E+3", 1.5F, 3}, {"2.5e-1", 2.5F, -1}, {"0e0", 0.0F, 0}, {"123.4e1", 1.234F, 3}, {"-7E2", -7.0F, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ExpectValue(Extensions::ParseScientificFloatString(c.text), c.prefix, c.power);
  }
  // Refused are a missing exponent mark, a missing prefix, an exponent without digits or with a
  // letter, and an infinite prefix.
  for (const char* bad : {"15", "", "xe3", "1.5e", "1.5e+", "1.5ex", "inFe2"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(Extensions::ParseScientificFloatString(bad), ScientificFloatFormatException);
  }
  const ScientificFloat value(-9.87654F, -42);
  // Compared exactly, so ToString has to write enough digits to restore the same float.
  EXPECT_EQ(Extensions::ParseScientificFloatString(value.ToString()), value);
}

TEST(ExtensionsTest, PresentationPostFixNamesGroupsOfThreePowers) {
  // The suffix depends on the power divided by three, rounded down, so 12 and 14 are both "t".
  // Group 5 (power 15) starts the letter pairs at "aa"; the 26 * 26 = 676 pairs end with group 680
  // (power 2040) at "zz", and power 2043 goes on with three letters.
  const std::pair<int, const char*> cases[] = {
      {0, ""},     {2, ""},     {3, "k"},     {6, "m"},     {9, "b"},      {12, "t"},      {14, "t"},
      {15, "aa"},  {18, "ab"},  {90, "az"},   {93, "ba"},   {2040, "zz"},  {2043, "aaa"},  {-3, ""},
  };
  for (const auto& [power, suffix] : cases) {
    SCOPED_TRACE(power);
    EXPECT_EQ(Extensions::PresentationPostFix(power), suffix);
  }
  // Every power has a suffix made of letters, up to the largest.
  for (const char c : Extensions::PresentationPostFix(std::numeric_limits<int>::max())) {
    EXPECT_TRUE(c >= 'a' && c <= 'z');
  }
}

TEST(ExtensionsTest, Beautify) {
  struct Case {
    float prefix;
    int power;
    int places;
    const char* text;
  };
  // The power left over after the suffix moves the point: 4.2E8 is 4.2 * 100 with "m". Values
  // without a suffix are rounded to whole numbers whatever the places, halves away from zero, so
  // -1.5 gives "-2" and 0.5 gives "1".
  const Case cases[] = {
      {9.99F, 2, 2, "999"},   {1.0F, 3, 2, "1k"},      {1.25F, 4, 2, "12.5k"}, {3.4F, 15, 2, "3.4aa"},
      {4.2F, 8, 2, "420m"},   {1.25F, 4, 0, "13k"},    {-1.5F, 0, 2, "-2"},    {5.0F, -1, 2, "1"},
      {1.0F, -50, 2, "0"},    {7.0F, 12, 3, "7t"},     {-2.5F, 6, 1, "-2.5m"},
      // Taken to 15 significant digits first, 1.005 (stored a little below it) rounds up at two places.
      {1.005F, 3, 2, "1.01k"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.prefix) + "E" + std::to_string(c.power));
    EXPECT_EQ(Extensions::Beautify(ScientificFloat(c.prefix, c.power), c.places), c.text);
  }
}

TEST(ExtensionsTest, RoundAndFloorChangeTheValueInPlace) {
  struct Case {
    const char* name;
    bool floor;
    float prefix;
    int power;
    int digits;
    float expectedPrefix;
    int expectedPower;
  };
  // The digits kept are the smaller of the requested number and the size of the power: with power
  // 2, asking for 3 keeps 2. Power 0 keeps none, so 2.5 goes to the even 2.
  const Case cases[] = {
      {"digits limited by the power", false, 1.23456F, 2, 3, 1.23F, 2},
      {"midpoints to even", false, 2.5F, 0, 3, 2.0F, 0},
      {"negative power counts by magnitude", false, 1.23456F, -1, 4, 1.2F, -1},
      {"rounding up to 10 renormalises", false, 9.996F, 5, 2, 1.0F, 6},
      {"more digits than a float holds", false, 1.2345678F, 20, 12, 1.2345678F, 20},
      {"floor", true, 1.99F, 1, 3, 1.9F, 1},
      {"floor of a negative prefix", true, -9.996F, 5, 2, -1.0F, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScientificFloat value(c.prefix, c.power);
    ScientificFloat& result = c.floor ? Extensions::FloorToInt(value, c.digits) : Extensions::Round(value, c.digits);
    // The returned reference is the argument itself, so calls can be chained without a copy.
    EXPECT_EQ(&result, &value);
    ExpectValue(value, c.expectedPrefix, c.expectedPower);
  }
}

TEST(ExtensionsTest, RandomScalesByTheDrawnFactor) {
  const ScientificFloat value(1.0F, 3);
  float low = 0.0F;
  float high = 0.0F;
  // Stands in for the random source: it records the range it is offered and returns the lower end,
  // which makes the result predictable.
  const auto lowest = [&](float lo, float hi) {
    low = lo;
    high = hi;
    return lo;
  };
  // 1000 times the drawn 0.5 is 500, normalised to 5 with power 2. The upper bound of the draw is
  // 1 + 0.25, which gives 1250 below.
  ExpectValue(Extensions::Random(value, 0.5F, 0.25F, lowest), 5.0F, 2);
  EXPECT_FLOAT_EQ(low, 0.5F);
  EXPECT_FLOAT_EQ(high, 1.25F);
  ExpectValue(Extensions::Random(value, 0.5F, 0.25F, [](float, float hi) { return hi; }), 1.25F, 3);
}

TEST(ExtensionsTest, ScientifyAndToDouble) {
  ExpectValue(Extensions::Scientify(1500), 1.5F, 3);
  ExpectValue(Extensions::Scientify(2.5e10), 2.5F, 10);
  // Values below one get a negative power: 0.125 is 1.25 with power -1.
  ExpectValue(Extensions::Scientify(0.125F), 1.25F, -1);
  EXPECT_DOUBLE_EQ(Extensions::ToDouble(ScientificFloat(2.5F, 2)), 250.0);
}

}  // namespace

/*
 * Values made of a float prefix and an int power of ten are taken through construction,
 * arithmetic, ordering, conversion, text and change events. Most tests walk a table and compare
 * prefix and power separately through ExpectValue. The two-argument constructor brings the prefix
 * to a magnitude from 1 up to 10 and shifts the power to match, while the setters store what they
 * are given. Tests that need an unusual pair therefore build it with Raw.
 */
#include "game/tools/ScientificFloat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

namespace {

using Mirevo::FloatingPoint::DivideByZeroException;
using Mirevo::FloatingPoint::ScientificFloat;
using Mirevo::FloatingPoint::ScientificFloatArgumentException;

constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();

// The prefix may differ by a few units in the last place, since shifting by powers of ten is
// inexact; the power must match exactly. The text is printed on failure because it shows both
// parts together.
void ExpectValue(const ScientificFloat& actual, float prefix, int power) {
  EXPECT_FLOAT_EQ(actual.Prefix(), prefix) << actual.ToString();
  EXPECT_EQ(actual.Power(), power) << actual.ToString();
}

// A value with exactly this prefix and power, bypassing normalisation.
ScientificFloat Raw(float prefix, int power) {
  // The constructor could not build these values: it would turn 0E+7 into 0E+0 and 3e38 with power
  // 0 into 3E+38.
  ScientificFloat value;
  value.SetPrefix(prefix);
  value.SetPower(power);
  return value;
}

TEST(ScientificFloatTest, ConstructionNormalisesThePrefix) {
  struct Case {
    float prefix;
    int power;
    float expectedPrefix;
    int expectedPower;
  };
  // Each shift of the decimal point is paid back in the power: 123.4E+0 moves two places to
  // 1.234E+2, and -0.1E+5 moves one place to -1E+4. Zero loses its power, so 0E+7 becomes 0E+0.
  const Case cases[] = {
      {123.4F, 0, 1.234F, 2},
      {-0.1F, 5, -1.0F, 4},
      {0.01F, 0, 1.0F, -2},
      {-2500.0F, 1, -2.5F, 4},
      {5.0F, 3, 5.0F, 3},
      {0.0F, 7, 0.0F, 0},
      // The float logarithm of 99.99999 rounds up to 2; the prefix must still come out below 10
      // and not be rejected as below 1.
      {99.99999F, 0, 9.999999F, 1},
      {10.0F, kIntMax, 1.0F, kIntMin},  // powers wrap
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.prefix) + "E" + std::to_string(c.power));
    ExpectValue(ScientificFloat(c.prefix, c.power), c.expectedPrefix, c.expectedPower);
  }
}

TEST(ScientificFloatTest, PrefixesThatStayBelowOneAreRejected) {
  // Exact powers of ten such as 0.01 pass in the table above, but 0.5 and 0.09 do not reach 1 and
  // throw. The one-argument conversion is more lenient: further down, 0.25 becomes 2.5E-1.
  for (const float prefix : {0.5F, 0.09F, -0.5F}) {
    SCOPED_TRACE(prefix);
    try {
      ScientificFloat value(prefix, 0);
      // Reached only when the constructor did not throw, so a missing exception fails the test
      // too.
      ADD_FAILURE() << "accepted " << value.ToString();
    } catch (const ScientificFloatArgumentException& e) {
      EXPECT_STREQ(e.what(), "Prefix of a scientific expression should be higher than 1!");
    }
  }
  EXPECT_THROW(ScientificFloat(std::numeric_limits<float>::infinity(), 0), ScientificFloatArgumentException);
  // Naming std::invalid_argument here checks that callers can catch the error through the standard
  // type.
  EXPECT_THROW(ScientificFloat(std::numeric_limits<float>::quiet_NaN(), 0), std::invalid_argument);
}

struct ArithmeticCase {
  const char* name;
  // The calculation is deferred so that it runs inside the loop, after the case name has been put
  // on the trace.
  std::function<ScientificFloat()> compute;
  float prefix;
  int power;
};

TEST(ScientificFloatTest, Arithmetic) {
  const ScientificFloat nineE40(9.0F, 40);
  // The operands are first brought to one power: 2.5E+2 counts as 0.25E+3, so adding it to 1.5E+3
  // gives 1.75E+3. Results are normalised again: 9E+2 plus 2E+2 is 11E+2, stored as 1.1E+3.
  // Modulus subtracts the divisor times the truncated quotient: 7.5E+2 by 1E+2 leaves 7.5E+2 -
  // 7E+2 = 5E+1. When the quotient is below one, as 3 / 5 = 6E-1, the dividend comes back
  // unchanged. At the upper end a quotient stays at the largest value, but a product's power wraps
  // to the lowest int.
  const ArithmeticCase cases[] = {
      {"sum", [] { return ScientificFloat(1.5F, 3) + ScientificFloat(2.5F, 2); }, 1.75F, 3},
      {"sum with a carry", [] { return ScientificFloat(9.0F, 2) + ScientificFloat(2.0F, 2); }, 1.1F, 3},
      {"sum of opposite signs", [] { return ScientificFloat(-5.0F, 2) + ScientificFloat(2.0F, 2); }, -3.0F, 2},
      {"powers 35 apart keep the greater", [=] { return nineE40 + ScientificFloat(1.0F, 5); }, 9.0F, 40},
      {"equal values subtract to zero", [] { return ScientificFloat(5.0F, 2) - ScientificFloat(5.0F, 2); }, 0.0F, 0},
      {"difference", [] { return ScientificFloat(1.0F, 3) - ScientificFloat(2.5F, 2); }, 7.5F, 2},
      {"far smaller minus far greater", [] { return ScientificFloat(1.0F, 2) - ScientificFloat(1.0F, 40); }, -1.0F, 40},
      {"product", [] { return ScientificFloat(2.0F, 3) * ScientificFloat(5.0F, 4); }, 1.0F, 8},
      {"product by zero", [] { return ScientificFloat(2.0F, 3) * ScientificFloat(); }, 0.0F, 0},
      {"quotient", [] { return ScientificFloat(3.0F, 2) / ScientificFloat(1.5F, 1); }, 2.0F, 1},
      {"quotient by a negative power", [] { return ScientificFloat(1.0F, 2) / ScientificFloat(1.0F, -3); }, 1.0F, 5},
      {"zero divided", [] { return ScientificFloat() / ScientificFloat(4.0F, 1); }, 0.0F, 0},
      {"modulus with a whole quotient prefix", [] { return ScientificFloat(7.5F, 2) % ScientificFloat(1.0F, 2); }, 5.0F, 1},
      // 1.5E+3 / 1E+1 = 1.5E+2; its prefix is truncated to 1, so the result is 1.5E+3 - 1E+3.
      {"modulus truncates the quotient prefix", [] { return ScientificFloat(1.5F, 3) % ScientificFloat(1.0F, 1); }, 5.0F, 2},
      {"modulus with a negative quotient power", [] { return ScientificFloat(3.0F, 0) % ScientificFloat(5.0F, 0); }, 3.0F, 0},
      {"largest divided by a small number stays largest",
       [] { return ScientificFloat::MaxValue() / ScientificFloat(1.0F, -1); }, 9.99999F, kIntMax},
      {"product powers wrap", [] { return ScientificFloat::MaxValue() * ScientificFloat(1.0F, 1); }, 9.99999F, kIntMin},
      // 9.999999 × (10 / 1) is just below 100; its float logarithm rounds up to 2, which used to leave
      // a prefix just below 1 and throw.
      {"quotient just below a decade", [] { return ScientificFloat(9.999999F, 0) / ScientificFloat(1.0F, 0); }, 9.999999F, 0},
      // Zero is the identity, also for values the 30-power rule would drop next to it.
      {"zero plus a tiny value", [] { return ScientificFloat() + ScientificFloat(1.0F, -40); }, 1.0F, -40},
      {"tiny value minus zero", [] { return ScientificFloat(1.0F, -40) - ScientificFloat(); }, 1.0F, -40},
      {"zero minus a tiny value", [] { return ScientificFloat() - ScientificFloat(1.0F, -40); }, -1.0F, -40},
      // The powers 2147483647 and -2147483648 are far apart; their difference must not overflow.
      {"largest plus smallest", [] { return ScientificFloat::MaxValue() + ScientificFloat::MinValue(); }, 9.99999F, kIntMax},
      {"largest minus smallest", [] { return ScientificFloat::MaxValue() - ScientificFloat::MinValue(); }, 9.99999F, kIntMax},
      {"overflowing prefixes are clamped", [] { return Raw(3e38F, 0) + Raw(3e38F, 0); }, 9.99F, 0},
  };
  for (const ArithmeticCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectValue(c.compute(), c.prefix, c.power);
  }
}

TEST(ScientificFloatTest, DivisionByZeroThrows) {
  // Modulus divides first, so a zero divisor has to raise the same exception there.
  EXPECT_THROW(ScientificFloat(1.0F, 2) / ScientificFloat(), DivideByZeroException);
  EXPECT_THROW(ScientificFloat(1.0F, 2) % ScientificFloat(), DivideByZeroException);
}

TEST(ScientificFloatTest, OrderingComparesPowersFirst) {
  struct Case {
    const char* name;
    ScientificFloat a;
    ScientificFloat b;
    bool greater;
    bool less;
    bool equal;
  };
  // A greater power wins before sign or prefix is looked at, so -5E+10 ranks above 3E+2. Equality
  // treats all zero prefixes alike while the ordering still sees their powers, which makes 0E+7
  // both greater than and equal to 0E+0. Code that sorts or compares cannot assume that exactly
  // one relation holds.
  const Case cases[] = {
      {"greater power", {2.0F, 3}, {9.0F, 2}, true, false, false},
      {"same power, greater prefix", {3.0F, 2}, {2.0F, 2}, true, false, false},
      {"equal", {3.0F, 2}, {3.0F, 2}, false, false, true},
      {"signs are not looked at first", {-5.0F, 10}, {3.0F, 2}, true, false, false},
      {"zero prefixes are equal whatever their powers", Raw(0.0F, 7), {}, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.a > c.b, c.greater);
    EXPECT_EQ(c.a < c.b, c.less);
    EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_EQ(c.a != c.b, !c.equal);
    // Written from the table's flags, because with 0E+7 and 0E+0 this is not the plain opposite of
    // less-than in every case that could be added.
    EXPECT_EQ(c.a >= c.b, c.equal || c.greater);
    EXPECT_EQ(c.a <= c.b, c.equal || c.less);
  }
  // Max and Min follow the same order, so Max returns the negative number here.
  ExpectValue(ScientificFloat::Max({-5.0F, 10}, {3.0F, 2}), -5.0F, 10);
  ExpectValue(ScientificFloat::Min({-5.0F, 10}, {3.0F, 2}), 3.0F, 2);
}

TEST(ScientificFloatTest, ConversionsFromNumbersKeepSevenDigits) {
  struct Case {
    const char* name;
    ScientificFloat value;
    float prefix;
    int power;
  };
  // Seven significant digits are kept. 12345665 is 1.2345665E+7, whose last digit is a midpoint
  // and goes up to 1.234567. 99999995 rounds to 10 and carries to 1E+8; passed through a float
  // first it would become 99999992 and end as 9.999999E+7. The double -3.5e300 shows that a double
  // is not narrowed to float before its power is taken. The tiniest float and double become zero.
  const Case cases[] = {
      {"int", ScientificFloat(1500), 1.5F, 3},
      {"negative int", ScientificFloat(-250), -2.5F, 2},
      {"int midpoint rounds away from zero", ScientificFloat(12345665), 1.234567F, 7},
      {"int rounding carries into the power", ScientificFloat(99999995), 1.0F, 8},
      {"most negative int", ScientificFloat(kIntMin), -2.147484F, 9},
      {"largest unsigned 64-bit", ScientificFloat(std::numeric_limits<std::uint64_t>::max()), 1.844674F, 19},
      {"zero int", ScientificFloat(0), 0.0F, 0},
      {"float", ScientificFloat(0.25F), 2.5F, -1},
      {"float rounded to seven digits", ScientificFloat(123456.78F), 1.234568F, 5},
      {"smallest float is zero", ScientificFloat(1.401298e-45F), 0.0F, 0},
      {"double", ScientificFloat(1234567.89), 1.234568F, 6},
      {"double beyond the float range", ScientificFloat(-3.5e300), -3.5F, 300},
      {"smallest double is zero", ScientificFloat(5e-324), 0.0F, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectValue(c.value, c.prefix, c.power);
  }
  // Infinity has no finite prefix and power, so it is refused here as in the two-argument
  // constructor.
  EXPECT_THROW(ScientificFloat(std::numeric_limits<double>::infinity()), ScientificFloatArgumentException);
}

TEST(ScientificFloatTest, ConversionsToNumbers) {
  EXPECT_DOUBLE_EQ(static_cast<double>(ScientificFloat(1.5F, 3)), 1500.0);
  // Powers beyond the range of double give infinity above and zero below.
  EXPECT_EQ(static_cast<double>(ScientificFloat(1.0F, 400)), std::numeric_limits<double>::infinity());
  EXPECT_EQ(static_cast<double>(ScientificFloat(1.0F, -400)), 0.0);
  // Multiplying zero by an infinite power of ten would give NaN, so a zero prefix has to yield
  // zero whatever its power.
  EXPECT_EQ(static_cast<double>(Raw(0.0F, 500)), 0.0);
  EXPECT_EQ(static_cast<std::uint64_t>(ScientificFloat(1.5F, 3)), 1500U);
  // A negative value wraps modulo 2 to the 64th: -5 becomes the maximum minus 4. A value too
  // large, as on the next line, stops at the maximum instead.
  EXPECT_EQ(static_cast<std::uint64_t>(ScientificFloat(-5.0F, 0)), std::numeric_limits<std::uint64_t>::max() - 4U);
  EXPECT_EQ(static_cast<std::uint64_t>(ScientificFloat(1.0F, 30)), std::numeric_limits<std::uint64_t>::max());
}

TEST(ScientificFloatTest, ToStringWritesPrefixAndSignedPower) {
  // The power carries a sign even when it is zero, and trailing zeros of the prefix are dropped.
  // MinValue is the positive value with the lowest power, not the most negative number.
  const std::pair<ScientificFloat, const char*> cases[] = {
      {ScientificFloat(1500), "1.5E+3"},
      {ScientificFloat(0.25F), "2.5E-1"},
      {ScientificFloat(), "0E+0"},
      {ScientificFloat(-1.2345678F, 12), "-1.234568E+12"},
      {ScientificFloat::MinValue(), "9.99999E-2147483648"},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(value.ToString(), text);
  }
}

TEST(ScientificFloatTest, PropertyChangedIsRaisedOnChangesOnly) {
  ScientificFloat value(2.0F, 3);
  int raised = 0;
  value.PropertyChanged().Subscribe([&raised] { ++raised; });
  // Setting a part to the value it already has must stay silent.
  value.SetPrefix(2.0F);
  value.SetPower(3);
  EXPECT_EQ(raised, 0);
  value.SetPrefix(4.0F);
  value.SetPower(5);
  // One event for each changed part, so replacing both raises two.
  EXPECT_EQ(raised, 2);

  // Copies are new objects: they carry the value, not the subscribers.
  ScientificFloat copy = value;
  copy.SetPower(9);
  // Assignment replaces prefix and power without an event, unlike the setters; a subscriber that
  // must hear of the change needs SetPrefix and SetPower.
  value = ScientificFloat(7.0F, 1);
  EXPECT_EQ(raised, 2);
  ExpectValue(value, 7.0F, 1);
}

}  // namespace

/*
 * Compares EvaluateEase with a second set of formulas computed in double precision. The
 * parameterised tests turn an integer into an Ease and run once for each value below EaseCount,
 * first against Reference at inner points, then at and beyond the ends. Reference leans on
 * BounceOut for the three bounce eases. The plain tests at the end check fixed numbers and the
 * enumerator names without using Reference.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "engine/tween/Ease.h"

namespace engine {
namespace {

// Penner's closed forms, written out independently of the library.
double BounceOut(double t) {
  // Four parabolas share the steepness n; each later branch moves t to the centre of its own arc
  // and lifts it. For t = 0.5 the second branch gives t = -0.04545, so 0.015625 + 0.75 = 0.765625.
  // Neighbouring arcs meet at 1 on the first boundary, t = 1 / d.
  constexpr double n = 7.5625;
  constexpr double d = 2.75;
  if (t < 1.0 / d) return n * t * t;
  if (t < 2.0 / d) {
    t -= 1.5 / d;
    return n * t * t + 0.75;
  }
  if (t < 2.5 / d) {
    t -= 2.25 / d;
    return n * t * t + 0.9375;
  }
  t -= 2.625 / d;
  return n * t * t + 0.984375;
}

// Meant for inner points only, because some closed forms miss the exact ends: InExpo at 0 gives
// 2^-10, about 0.00098, not 0.
double Reference(Ease ease, double t) {
  constexpr double pi = std::numbers::pi;
  constexpr double c1 = 1.70158;
  constexpr double c2 = c1 * 1.525;
  constexpr double c3 = c1 + 1.0;
  // The distance left to the end; several Out forms are one minus the In form taken at u.
  const double u = 1.0 - t;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1.0 - std::cos(t * pi / 2.0);
    case Ease::OutSine: return std::sin(t * pi / 2.0);
    case Ease::InOutSine: return -(std::cos(pi * t) - 1.0) / 2.0;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1.0 - u * u;
    case Ease::InOutQuad: return t < 0.5 ? 2.0 * t * t : 1.0 - std::pow(-2.0 * t + 2.0, 2.0) / 2.0;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1.0 - std::pow(u, 3.0);
    case Ease::InOutCubic: return t < 0.5 ? 4.0 * t * t * t : 1.0 - std::pow(-2.0 * t + 2.0, 3.0) / 2.0;
    case Ease::InQuart: return std::pow(t, 4.0);
    case Ease::OutQuart: return 1.0 - std::pow(u, 4.0);
    case Ease::InOutQuart: return t < 0.5 ? 8.0 * std::pow(t, 4.0) : 1.0 - std::pow(-2.0 * t + 2.0, 4.0) / 2.0;
    case Ease::InQuint: return std::pow(t, 5.0);
    case Ease::OutQuint: return 1.0 - std::pow(u, 5.0);
    case Ease::InOutQuint: return t < 0.5 ? 16.0 * std::pow(t, 5.0) : 1.0 - std::pow(-2.0 * t + 2.0, 5.0) / 2.0;
    case Ease::InExpo: return std::pow(2.0, 10.0 * t - 10.0);
    case Ease::OutExpo: return 1.0 - std::pow(2.0, -10.0 * t);
    case Ease::InOutExpo:
      return t < 0.5 ? std::pow(2.0, 20.0 * t - 10.0) / 2.0 : (2.0 - std::pow(2.0, -20.0 * t + 10.0)) / 2.0;
    case Ease::InCirc: return 1.0 - std::sqrt(1.0 - t * t);
    case Ease::OutCirc: return std::sqrt(1.0 - u * u);
    case Ease::InOutCirc:
      return t < 0.5 ? (1.0 - std::sqrt(1.0 - 4.0 * t * t)) / 2.0
                     : (std::sqrt(1.0 - std::pow(-2.0 * t + 2.0, 2.0)) + 1.0) / 2.0;
    case Ease::InBack: return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack: return 1.0 + c3 * std::pow(t - 1.0, 3.0) + c1 * std::pow(t - 1.0, 2.0);
    case Ease::InOutBack:
      return t < 0.5 ? (std::pow(2.0 * t, 2.0) * ((c2 + 1.0) * 2.0 * t - c2)) / 2.0
                     : (std::pow(2.0 * t - 2.0, 2.0) * ((c2 + 1.0) * (2.0 * t - 2.0) + c2) + 2.0) / 2.0;
    case Ease::InElastic: {
      constexpr double p = 0.3;
      return -(std::pow(2.0, 10.0 * (t - 1.0)) * std::sin((t - 1.0 - p / 4.0) * 2.0 * pi / p));
    }
    case Ease::OutElastic: {
      constexpr double p = 0.3;
      return std::pow(2.0, -10.0 * t) * std::sin((t - p / 4.0) * 2.0 * pi / p) + 1.0;
    }
    case Ease::InOutElastic: {
      constexpr double p = 0.45;
      // Maps t to -1..1 so that both halves meet at x = 0. There wave is sin(-pi / 2) = -1, and
      // either branch gives 0.5.
      const double x = 2.0 * t - 1.0;
      const double wave = std::sin((x - p / 4.0) * 2.0 * pi / p);
      return t < 0.5 ? -0.5 * std::pow(2.0, 10.0 * x) * wave : 0.5 * std::pow(2.0, -10.0 * x) * wave + 1.0;
    }
    case Ease::InBounce: return 1.0 - BounceOut(u);
    case Ease::OutBounce: return BounceOut(t);
    case Ease::InOutBounce:
      return t < 0.5 ? (1.0 - BounceOut(1.0 - 2.0 * t)) / 2.0 : (1.0 + BounceOut(2.0 * t - 1.0)) / 2.0;
  }
  // Reached by an Ease value with no case above, so a new enumerator needs its formula here before
  // the comparison can succeed.
  return -1.0;
}

class EaseTest : public ::testing::TestWithParam<int> {
 protected:
  Ease ease() const { return static_cast<Ease>(GetParam()); }
};

TEST_P(EaseTest, MatchesPennerClosedFormInside) {
  // The ends are left to the next test. 0.5 is included because the InOut forms change branch
  // there, and the tolerance has to absorb float rounding of both t and the result.
  for (const double t : {0.1, 0.25, 0.4, 0.5, 0.6, 0.75, 0.9}) {
    SCOPED_TRACE(testing::Message() << "t=" << t);
    EXPECT_NEAR(EvaluateEase(ease(), static_cast<float>(t)), Reference(ease(), t), 2e-5);
  }
}

// Equality is exact here, so an ease that only comes close to 0 or 1 fails.
TEST_P(EaseTest, EndpointsAreExactAndInputIsClamped) {
  EXPECT_EQ(EvaluateEase(ease(), 0.0F), 0.0F);
  EXPECT_EQ(EvaluateEase(ease(), 1.0F), 1.0F);
  EXPECT_EQ(EvaluateEase(ease(), -3.0F), 0.0F);
  EXPECT_EQ(EvaluateEase(ease(), 7.0F), 1.0F);
  // NaN compares false with everything, so it has to be caught explicitly or by the way the clamp
  // is written; the expected result is the start value.
  EXPECT_EQ(EvaluateEase(ease(), std::nanf("")), 0.0F);
}

// Range leaves out its upper bound, so the last parameter is EaseCount - 1. The names returned by
// EaseName become test names, which must be unique and made of characters the framework accepts.
INSTANTIATE_TEST_SUITE_P(AllEases, EaseTest, ::testing::Range(0, EaseCount),
                         [](const ::testing::TestParamInfo<int>& param) {
                           return std::string(EaseName(static_cast<Ease>(param.param)));
                         });

// A few published values, as an anchor independent of both implementations above.
TEST(EaseKnownValues, Table) {
  struct Case {
    Ease ease;
    float t;
    float expected;
  };
  // OutBack at 0.5, for example, is 1 - 2.70158 * 0.125 + 1.70158 * 0.25 = 1.0876975, above 1
  // because the curve overshoots.
  const Case cases[] = {
      {Ease::OutBack, 0.5F, 1.0876975F},  {Ease::InBack, 0.5F, -0.0876975F}, {Ease::InOutQuad, 0.25F, 0.125F},
      {Ease::OutQuad, 0.5F, 0.75F},       {Ease::OutCubic, 0.5F, 0.875F},    {Ease::InExpo, 0.5F, 0.03125F},
      {Ease::OutBounce, 0.5F, 0.765625F}, {Ease::InOutSine, 0.5F, 0.5F},     {Ease::OutQuart, 0.5F, 0.9375F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(EaseName(c.ease));
    EXPECT_NEAR(EvaluateEase(c.ease, c.t), c.expected, 1e-6);
  }
}

TEST(EaseName, NamesEnumeratorsAndRejectsOthers) {
  EXPECT_EQ(EaseName(Ease::InOutBounce), "InOutBounce");
  // EaseCount is one past the last enumerator, the nearest value that has no name.
  EXPECT_EQ(EaseName(static_cast<Ease>(EaseCount)), "Unknown");
}

}  // namespace
}  // namespace engine

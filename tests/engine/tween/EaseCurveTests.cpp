/*
 * Checks what a curve returns at chosen times: with no keys, from the two factories, and from
 * hand-made keys that are out of order, overrun at both ends and then replaced.
 */
#include <gtest/gtest.h>

#include "engine/tween/EaseCurve.h"

namespace engine {
namespace {

TEST(EaseCurve, EmptyCurveIsTheIdentity) {
  const EaseCurve curve;
  EXPECT_FLOAT_EQ(curve.Evaluate(0.3F), 0.3F);
}

TEST(EaseCurve, FactoryCurvesAtKnownPoints) {
  const EaseCurve linear = EaseCurve::Linear();
  const EaseCurve smooth = EaseCurve::EaseInOut();
  struct Case {
    float t;
    float linear;
    float smooth;  // Hermite with flat ends: 3t^2 - 2t^3
  };
  // The smooth value at 0.25 is 3 * 0.0625 - 2 * 0.015625 = 0.15625.
  const Case cases[] = {{0.0F, 0.0F, 0.0F}, {0.25F, 0.25F, 0.15625F}, {0.5F, 0.5F, 0.5F}, {1.0F, 1.0F, 1.0F}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    EXPECT_NEAR(linear.Evaluate(c.t), c.linear, 1e-6);
    EXPECT_NEAR(smooth.Evaluate(c.t), c.smooth, 1e-6);
  }
}

TEST(EaseCurve, KeysAreSortedClampedAndReplacedAtEqualTime) {
  EaseCurve curve{{1.0F, 1.0F}, {0.0F, 0.0F}, {0.5F, 2.0F}};
  ASSERT_EQ(curve.Keys().size(), 3U);
  EXPECT_EQ(curve.Keys().front().time, 0.0F);
  EXPECT_FLOAT_EQ(curve.Evaluate(0.5F), 2.0F);
  EXPECT_FLOAT_EQ(curve.Evaluate(-1.0F), 0.0F);
  EXPECT_FLOAT_EQ(curve.Evaluate(4.0F), 1.0F);

  // Adding a key at a time already in use overwrites that key, so the count stays at three and the
  // value drops from 2 to 0.25.
  curve.AddKey({0.5F, 0.25F});
  EXPECT_EQ(curve.Keys().size(), 3U);
  EXPECT_FLOAT_EQ(curve.Evaluate(0.5F), 0.25F);
}

}  // namespace
}  // namespace engine

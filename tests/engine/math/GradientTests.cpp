/*
 * Checks a colour gradient whose colour and alpha keys are separate lists, evaluated independently
 * at a time t and joined into one RGBA value. Construction and SetKeys put the keys in order and
 * limit their times and number; Evaluate then either blends between neighbours or takes one key
 * outright, depending on the mode.
 */
#include "engine/math/Gradient.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using engine::Gradient;
using engine::GradientAlphaKey;
using engine::GradientColorKey;
using engine::GradientMode;

constexpr float kTolerance = 1e-6F;

// Compares per channel, so a failure shows which one is off and rounding in the blend is
// tolerated.
void ExpectColor(const glm::vec4& actual, const glm::vec4& expected) {
  EXPECT_NEAR(actual.r, expected.r, kTolerance);
  EXPECT_NEAR(actual.g, expected.g, kTolerance);
  EXPECT_NEAR(actual.b, expected.b, kTolerance);
  EXPECT_NEAR(actual.a, expected.a, kTolerance);
}

// Red at 0.25, green at 0.75; alpha keyed separately: 0 at 0.5, 1 at 1.
Gradient RedGreen(GradientMode mode) {
  const std::array colors{GradientColorKey{{1, 0, 0}, 0.25F}, GradientColorKey{{0, 1, 0}, 0.75F}};
  const std::array alphas{GradientAlphaKey{0.0F, 0.5F}, GradientAlphaKey{1.0F, 1.0F}};
  return Gradient(colors, alphas, mode);
}

struct EvaluateCase {
  const char* name;
  GradientMode mode;
  float t;
  glm::vec4 expected;
};

TEST(GradientTest, EvaluatesKeysLikeEngineGradients) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // At t = 0.625 the colour is (0.625 - 0.25) / 0.5 = 0.75 of the way from red to green, while
  // alpha is (0.625 - 0.5) / 0.5 = 0.25. In fixed mode the key at or after t wins: 0.75 lands on
  // green, but alpha takes its next key, 1 at time 1.
  const EvaluateCase cases[] = {
      {"before the first keys holds them", GradientMode::Blend, 0.1F, {1, 0, 0, 0}},
      {"on the first colour key", GradientMode::Blend, 0.25F, {1, 0, 0, 0}},
      {"blend halfway between colour keys", GradientMode::Blend, 0.5F, {0.5F, 0.5F, 0, 0}},
      {"colour and alpha keyed separately", GradientMode::Blend, 0.625F, {0.25F, 0.75F, 0, 0.25F}},
      {"after the last colour key holds it", GradientMode::Blend, 0.9F, {0, 1, 0, 0.8F}},
      {"t above 1 is clamped", GradientMode::Blend, 7.0F, {0, 1, 0, 1}},
      {"t below 0 is clamped", GradientMode::Blend, -3.0F, {1, 0, 0, 0}},
      {"NaN reads as the start", GradientMode::Blend, nan, {1, 0, 0, 0}},
      {"fixed takes the later key", GradientMode::Fixed, 0.5F, {0, 1, 0, 0}},
      {"fixed on a key takes that key", GradientMode::Fixed, 0.75F, {0, 1, 0, 1}},
      {"fixed before the first key", GradientMode::Fixed, 0.0F, {1, 0, 0, 0}},
  };
  for (const EvaluateCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectColor(RedGreen(c.mode).Evaluate(c.t), c.expected);
  }
}

TEST(GradientTest, DefaultIsOpaqueWhite) {
  const Gradient gradient;
  ExpectColor(gradient.Evaluate(0.0F), {1, 1, 1, 1});
  ExpectColor(gradient.Evaluate(0.5F), {1, 1, 1, 1});
  EXPECT_EQ(gradient.ColorKeys().size(), 2U);
  EXPECT_EQ(gradient.AlphaKeys().size(), 2U);
}

TEST(GradientTest, KeysAreSortedAndClampedAndEmptySetsAreWhite) {
  // Given out of order, with 2.0 out of range: blue is clamped to 1 and sorted after red, so t =
  // 0.5 mixes them equally. The empty alpha list reads as 1.
  const std::array colors{GradientColorKey{{0, 0, 1}, 2.0F}, GradientColorKey{{1, 0, 0}, 0.0F}};
  const Gradient gradient(colors, {});
  ASSERT_EQ(gradient.ColorKeys().size(), 2U);
  EXPECT_EQ(gradient.ColorKeys()[0].time, 0.0F);
  EXPECT_EQ(gradient.ColorKeys()[1].time, 1.0F);
  ExpectColor(gradient.Evaluate(0.5F), {0.5F, 0, 0.5F, 1});
}

TEST(GradientTest, KeepsAtMostEightKeysOfEachKind) {
  std::vector<GradientColorKey> colors;
  for (int i = 0; i < 10; ++i) colors.push_back({{1, 1, 1}, static_cast<float>(i) / 10.0F});
  Gradient gradient;
  // Ten keys return false, yet the first call still leaves eight in place; exactly eight is
  // accepted in full.
  EXPECT_FALSE(gradient.SetKeys(colors, {}));
  EXPECT_EQ(gradient.ColorKeys().size(), Gradient::MaxKeys);
  EXPECT_TRUE(gradient.SetKeys(std::span(colors).first(8), {}));
}

TEST(GradientTest, KeysAtTheSameTimeSwitchThere) {
  // Both sides of 0.5 hold one colour, so any mix of red and blue would betray blending across the
  // switch. Exactly at 0.5 the earlier key still applies.
  const std::array colors{GradientColorKey{{1, 0, 0}, 0.0F}, GradientColorKey{{1, 0, 0}, 0.5F},
                          GradientColorKey{{0, 0, 1}, 0.5F}, GradientColorKey{{0, 0, 1}, 1.0F}};
  const Gradient gradient(colors, {});
  ExpectColor(gradient.Evaluate(0.5F), {1, 0, 0, 1});
  ExpectColor(gradient.Evaluate(0.5001F), {0, 0, 1, 1});
}

}  // namespace

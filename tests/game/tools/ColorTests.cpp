/*
 * Checks the colour helpers against known values: the fixed palette, the list that repeats it, the
 * replacement of alpha and the gradients that colour the logs. The repeated list is shared by the
 * whole program and grows with each SetColors, so its test measures from the size it finds.
 */
#include "game/tools/ColorData.h"
#include "game/tools/ColorExtensions.h"
#include "game/tools/ColorOperations.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

namespace ColorOperations = Game::Scripts::Tools::ColorOperations;
using Game::Scripts::Tools::ColorData;

// Makes an opaque colour from byte channels, so 128 becomes 128 / 255, about 0.502. The palette is
// compared exactly, without a tolerance.
glm::vec4 FromBytes(int r, int g, int b) {
  return {static_cast<float>(r) / 255.0F, static_cast<float>(g) / 255.0F, static_cast<float>(b) / 255.0F, 1.0F};
}

TEST(ColorOperationsTest, PaletteHoldsTheSpectrum) {
  const std::vector<glm::vec4>& colors = ColorOperations::Colors();
  ASSERT_EQ(colors.size(), 34U);
  const std::pair<std::size_t, glm::vec4> spots[] = {
      {0, FromBytes(255, 0, 0)},    {5, FromBytes(255, 165, 0)},  {10, FromBytes(255, 255, 0)},
      {15, FromBytes(0, 128, 0)},   {16, FromBytes(0, 102, 51)},  {20, FromBytes(0, 0, 255)},
      {25, FromBytes(75, 0, 130)},  {28, FromBytes(134, 47, 169)}, {33, FromBytes(238, 130, 238)},
  };
  for (const auto& [index, color] : spots) {
    SCOPED_TRACE(index);
    EXPECT_EQ(colors[index], color);
  }
}

TEST(ColorOperationsTest, SetColorsRepeatsEveryEntryThreeTimes) {
  // Entries may already be there, so all indices below are offsets from this size.
  const std::size_t before = ColorOperations::AllColors().size();
  ColorOperations::SetColors();
  const std::vector<glm::vec4>& all = ColorOperations::AllColors();
  ASSERT_EQ(all.size(), before + 102U);
  const std::vector<glm::vec4>& colors = ColorOperations::Colors();
  for (std::size_t i = 0; i < 102U; ++i) {
    SCOPED_TRACE(i);
    // Integer division maps entries 0, 1 and 2 to colour 0 and entries 99 to 101 to colour 33,
    // which makes 34 * 3 = 102 new entries.
    EXPECT_EQ(all[before + i], colors[i / 3]);
  }
  EXPECT_EQ(ColorOperations::GetNextColor(static_cast<int>(before + 101U)), colors[33]);
  // The index neither wraps round nor is clamped: one past the end and -1 both throw.
  EXPECT_THROW(ColorOperations::GetNextColor(static_cast<int>(all.size())), std::out_of_range);
  EXPECT_THROW(ColorOperations::GetNextColor(-1), std::out_of_range);
}

TEST(ColorExtensionsTest, AlphaReplacesOnlyTheAlpha) {
  EXPECT_EQ(Game::Scripts::Tools::ColorExtensions::Alpha({0.1F, 0.2F, 0.3F, 1.0F}, 0.15F),
            glm::vec4(0.1F, 0.2F, 0.3F, 0.15F));
}

TEST(ColorDataTest, GradientsColourLogsAlongTheStack) {
  const std::array colorKeys{engine::GradientColorKey{{1, 0, 0}, 0.0F}, engine::GradientColorKey{{0, 0, 1}, 1.0F}};
  const std::array alphaKeys{engine::GradientAlphaKey{1.0F, 0.0F}};
  const ColorData data({engine::Gradient(colorKeys, alphaKeys), engine::Gradient()});
  ASSERT_EQ(data.Gradients().size(), 2U);
  // Log i of a fresh 50-log stack takes the gradient at (i + 1) / 50.
  const engine::Gradient& gradient = data.Gradients()[0];
  // These are logs 0, 24 and 49. Between the red key at 0 and the blue key at 1, log 0 gets red
  // 0.98 and blue 0.02; the single alpha key holds for the whole length.
  const float ts[] = {1.0F / 50.0F, 25.0F / 50.0F, 50.0F / 50.0F};
  for (const float t : ts) {
    SCOPED_TRACE(t);
    const glm::vec4 color = gradient.Evaluate(t);
    EXPECT_NEAR(color.r, 1.0F - t, 1e-6F);
    EXPECT_NEAR(color.b, t, 1e-6F);
    EXPECT_EQ(color.a, 1.0F);
  }
  // A gradient without keys of its own evaluates to opaque white.
  EXPECT_EQ(data.Gradients()[1].Evaluate(0.3F), glm::vec4(1.0F));
}

}  // namespace

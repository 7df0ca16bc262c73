// Log colours: the gradient runs from the front of the stack to its back at every length, and on every
// shipped level every colour a stack can take stands out from every track colour (luminance contrast of at
// least 1.5:1, as the colours are and as the scene lights them), however close the level's palette puts them.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "../runner/RunnerFixture.h"
#include "engine/math/Gradient.h"
#include "engine/render/MeshRenderer.h"
#include "game/level/LevelGenerator.h"
#include "game/runner/LogBehaviour.h"
#include "game/scenery/ColorContrast.h"
#include "game/scenery/StackPainter.h"
#include "game/tools/ColorData.h"

namespace {

using namespace CpiTemplate::Game::Scripts;

TEST(ColorContrast, RatiosFollowTheLuminanceFormulaAndColoursArePushedJustFarEnough) {
  EXPECT_NEAR(ColorContrast::Ratio(glm::vec4(0, 0, 0, 1), glm::vec4(1)), 21.0F, 1e-3F);
  EXPECT_NEAR(ColorContrast::Ratio(glm::vec4(0.5F, 0.5F, 0.5F, 1), glm::vec4(0.5F, 0.5F, 0.5F, 1)), 1.0F, 1e-6F);
  struct Case {
    glm::vec4 color;
    glm::vec4 track;
  };
  const Case cases[] = {
      {{1.0F, 0.76F, 0.44F, 1.0F}, {0.56F, 0.84F, 0.64F, 1.0F}},  // orange on pale green: darkened
      {{0.2F, 0.25F, 0.3F, 1.0F}, {0.22F, 0.2F, 0.28F, 1.0F}},    // dark on dark: lightened
      {{0.9F, 0.2F, 0.2F, 1.0F}, {0.1F, 0.1F, 0.1F, 1.0F}},       // already apart: unchanged
  };
  for (const Case& c : cases) {
    const std::array<glm::vec4, 1> tracks{c.track};
    const glm::vec4 out = ColorContrast::EnsureAgainst(c.color, tracks, 1.6F);
    EXPECT_GE(ColorContrast::Ratio(out, c.track), 1.6F - 1e-3F);
    EXPECT_EQ(out.a, c.color.a);
    if (ColorContrast::Ratio(c.color, c.track) >= 1.6F) {
      EXPECT_EQ(out, c.color);
    } else {
      // Just far enough: a little less of the shift would not do.
      EXPECT_LT(ColorContrast::Ratio(glm::mix(c.color, out, 0.9F), c.track), 1.6F);
    }
  }
}

std::vector<std::string> ShippedNames() {
  std::vector<std::string> names;
  for (const LevelPlan& plan : LevelGenerator::ShippedLevels()) names.push_back(plan.Name);
  return names;
}

class LevelPalette : public ::testing::TestWithParam<std::string> {};

TEST_P(LevelPalette, EveryLogColourStandsOutFromEveryTrack) {
  quendra::test::RunnerFixture f;
  f.Data().SetLogUpgradeLevel(20);
  auto built = LevelTemplate::Instantiate("Levels/Level_" + GetParam(), f.world.Scene());
  ASSERT_TRUE(built) << built.ErrorMessage();
  f.level = built.Value()->GetComponent<QuendraLevelBehaviour>();
  f.level->Initialize(nullptr);
  f.world.Step(0.02F);
  const std::vector<glm::vec4> tracks = StackPainter::TrackColors(f.world.Scene());
  ASSERT_FALSE(tracks.empty());
  StackController& stack = f.Stack();
  ASSERT_NE(stack._colorData, nullptr);
  for (const engine::Gradient& gradient : stack._colorData->Gradients()) {
    for (int i = 0; i < 40; ++i) {
      const glm::vec4 color = StackPainter::LogColor(gradient, i, 40, tracks);
      for (const glm::vec4& track : tracks) {
        EXPECT_GE(ColorContrast::Ratio(color, track), 1.5F) << "log " << i << " of 40";
        // Also as the scene lights both, where bright channels saturate and contrast shrinks.
        EXPECT_GE(ColorContrast::Ratio(ColorContrast::Exposed(color, StackPainter::TopLight),
                                       ColorContrast::Exposed(track, StackPainter::TopLight)),
                  1.5F)
            << "log " << i << " of 40, lit";
      }
    }
  }
  // The stack on screen: its logs wear the gradient, front to back.
  const auto logs = stack.ActiveLogs();
  ASSERT_EQ(logs.size(), 20U);
  for (std::size_t i = 0; i < logs.size(); ++i) {
    EXPECT_EQ(logs[i]->MeshRenderer()->GetMaterial().GetColor(),
              StackPainter::LogColor(stack.StackColor, static_cast<int>(i), 20, tracks))
        << "log " << i;
  }
  EXPECT_NE(logs.front()->MeshRenderer()->GetMaterial().GetColor(), logs.back()->MeshRenderer()->GetMaterial().GetColor());
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelPalette, ::testing::ValuesIn(ShippedNames()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return "Level_" + p.param; });

}  // namespace

/*
 * Checks the upgrade price formula and its conversion to whole coins, first through static
 * functions that need no world, then through the instance placed in the scene by the fixture.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "EconomyFixture.h"
#include "game/economy/EconomyController.h"

namespace {

using CpiTemplate::Game::Scripts::EconomyController;

// The published prices: each level costs a fifth more than the last, in 32-bit float steps.
TEST(EconomyControllerTest, PricesOfLevelsTwoToTwentyMatchTheTable) {
  // The first entry is level 2: 250 × 1.2 = 300. Truncation is applied to the finished price and
  // not carried into the next level: 518.4 × 1.2 gives 622, whereas starting from 518 would give
  // 621.
  constexpr std::int32_t kExpected[] = {300,  360,  432,  518,  622,  746,  895,  1074, 1289, 1547,
                                        1857, 2229, 2674, 3209, 3851, 4622, 5546, 6655, 7987};
  std::int32_t level = 2;
  for (const std::int32_t coins : kExpected) {
    SCOPED_TRACE(level);
    EXPECT_EQ(EconomyController::ToCoins(EconomyController::PriceOfLevel(level)), coins);
    ++level;
  }
}

TEST(EconomyControllerTest, LevelsBelowTwoCostTheInitialPrice) {
  for (const std::int32_t level : {1, 0, -7, std::numeric_limits<std::int32_t>::min()}) {
    SCOPED_TRACE(level);
    // Exact comparison is fine because no multiplication takes place below level 2.
    EXPECT_EQ(EconomyController::PriceOfLevel(level), 250.0F);
  }
}

// The float price of level 5 is 518.4: buttons charge the truncated 518, never a rounded 519.
TEST(EconomyControllerTest, PricesAreTruncatedAndSaturateInsteadOfOverflowing) {
  EXPECT_FLOAT_EQ(EconomyController::PriceOfLevel(5), 518.4F);
  EXPECT_EQ(EconomyController::ToCoins(518.99F), 518);
  // Negative values are cut toward zero, not down to -4.
  EXPECT_EQ(EconomyController::ToCoins(-3.7F), -3);
  // At level 200 the float price is still finite, roughly 10^18, but far beyond 32 bits, so the
  // conversion clamps it.
  EXPECT_EQ(EconomyController::ToCoins(EconomyController::PriceOfLevel(200)), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(EconomyController::ToCoins(EconomyController::PriceOfLevel(std::numeric_limits<std::int32_t>::max())),
            std::numeric_limits<std::int32_t>::max())
      << "past float range the price is infinite, and the loop stops there";
}

class EconomyControllerSceneTest : public quendra::test::EconomyFixture {};

TEST_F(EconomyControllerSceneTest, TheSceneInstanceAnswersWithTheFormula) {
  EconomyController* economy = EconomyController::Instance();
  ASSERT_NE(economy, nullptr);
  EXPECT_EQ(economy->GetUpgradePrice(20), EconomyController::PriceOfLevel(20));
  EXPECT_EQ(economy->GetUpgradePrice(1), 250.0F);
}

}  // namespace

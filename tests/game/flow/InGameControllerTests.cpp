#include <gtest/gtest.h>

#include <string>

#include "game/flow/InGameController.h"
#include "game/level/LevelBot.h"
#include "game/runner/RunnerFixture.h"
#include "game/flow/stats/PlayerStats.h"

namespace {

using namespace CpiTemplate::Game::Scripts;
using quendra::test::RunnerFixture;

TEST(InGameController, CoinsAreTheBaseTimesTheMultiplierOverTenWithAFloorOnTheFirstLevel) {
  struct Case {
    int base, multiplier, playerLevel, coins;
  };
  const Case cases[] = {
      {100, 12, 2, 120},  // plain
      {125, 1, 2, 12},    // 12.5 rounds to even
      {135, 1, 2, 14},    // 13.5 rounds to even
      {100, 0, 2, 10},    // no zone still pays once
      {100, 5, 1, 300},   // the first level pays at least 300
      {400, 10, 1, 400},  // ... and more when earned
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InGameController::EarnedCoins(c.base, c.multiplier, c.playerLevel), c.coins)
        << c.base << " x" << c.multiplier << " on level " << c.playerLevel;
  }
}

}  // namespace

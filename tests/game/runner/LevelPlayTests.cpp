#include <gtest/gtest.h>

#include "RunnerFixture.h"
#include "game/level/LevelBot.h"
#include "game/level/LevelGenerator.h"
#include "game/runner/StackController.h"

namespace {

using namespace CpiTemplate::Game::Scripts;

TEST(LevelPlay, GeneratedLevelIsPlayedToItsFinish) {
  quendra::test::RunnerFixture f;
  ::Game::Scripts::Models::PlayerData::Instance().SetFirstLevelCompleted(true);
  auto plans = LevelGenerator::ShippedLevels();
  auto* level = f.Load(LevelGenerator::Generate(plans.front()).dump());
  ASSERT_NE(level, nullptr) << f.error;
  const BotResult r = LevelBot::Play(f.world.World(), *level, BotStyle::Diver, 90.0F);
  EXPECT_TRUE(r.Finished) << r.Reason << " failed=" << r.Failed << " t=" << r.Seconds;
  EXPECT_GT(r.Multiplier, 0);
}

}  // namespace

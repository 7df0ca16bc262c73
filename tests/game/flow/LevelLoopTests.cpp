#include <gtest/gtest.h>

#include <string>

#include "game/flow/LevelLoop.h"
#include "game/level/LevelBot.h"
#include "game/runner/RunnerFixture.h"
#include "game/flow/stats/PlayerStats.h"

namespace {

using namespace CpiTemplate::Game::Scripts;
using quendra::test::RunnerFixture;

TEST(LevelLoop, CoinsAreTheBaseTimesTheMultiplierOverTenWithAFloorOnTheFirstLevel) {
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
    EXPECT_EQ(LevelLoop::EarnedCoins(c.base, c.multiplier, c.playerLevel), c.coins)
        << c.base << " x" << c.multiplier << " on level " << c.playerLevel;
  }
}

std::string LevelName(const LevelLoop& loop) {
  const QuendraLevelBehaviour* level = loop.CurrentLevel();
  return level != nullptr ? level->GetGameObject().Name() : std::string("(none)");
}

// A won level banks its coins, raises the player level and loads the next level of the list; a lost one
// banks its coins and loads the same level again; the bank and the level are read back after a restart.
TEST(LevelLoop, AWinMovesOnALossReplaysAndTheSaveOutlivesARestart) {
  RunnerFixture f;
  auto& data = RunnerFixture::Data();
  data.SetFirstLevelCompleted(true);
  auto& loop = f.world.Scene().CreateGameObject("Loop").AddComponent<LevelLoop>();
  loop._levelList = {"01", "02"};
  loop._delayBetweenLevels = 0.2F;
  f.world.Step(0.02F);
  ASSERT_NE(loop.CurrentLevel(), nullptr);
  EXPECT_NE(LevelName(loop).find("01"), std::string::npos) << LevelName(loop);
  const int startLevel = data.PlayerLevel();
  const int startCoins = data.CurrencyAmount();

  // The ended level is taken down a frame before the next one is built.
  auto waitForNextLevel = [&](int played) {
    return f.world.StepUntil([&] { return loop.LevelsPlayed() == played && loop.CurrentLevel() == nullptr; }, 1000,
                             0.02F) &&
           f.world.StepUntil([&] { return loop.CurrentLevel() != nullptr; }, 10, 0.02F);
  };

  const BotResult won = LevelBot::Play(f.world.World(), *loop.CurrentLevel(), BotStyle::Diver, 90.0F);
  ASSERT_TRUE(won.Finished) << won.Reason;
  ASSERT_TRUE(waitForNextLevel(1));
  EXPECT_EQ(data.PlayerLevel(), startLevel + 1);
  EXPECT_EQ(data.CurrencyAmount(), startCoins + loop.LastEarnedCoins());
  EXPECT_NE(LevelName(loop).find("02"), std::string::npos) << LevelName(loop);

  const int coinsAfterWin = data.CurrencyAmount();
  QuendraLevelBehaviour* second = loop.CurrentLevel();
  f.world.Step(0.02F);
  f.world.Step(0.02F);
  second->Player->StartGame();
  second->Player->Stack()->RemoveLog(1000);
  ASSERT_TRUE(waitForNextLevel(2));
  EXPECT_EQ(data.PlayerLevel(), startLevel + 1) << "a loss keeps the level";
  EXPECT_GT(loop.LastEarnedCoins(), 0);
  EXPECT_EQ(data.CurrencyAmount(), coinsAfterWin + loop.LastEarnedCoins());
  EXPECT_NE(LevelName(loop).find("02"), std::string::npos) << LevelName(loop);

  // A restart: the stores are closed, the table rebuilt with first-run defaults and read again.
  const int savedLevel = data.PlayerLevel();
  const int savedCoins = data.CurrencyAmount();
  ASSERT_GT(savedLevel, 1) << "the saved values differ from a first run's";
  ASSERT_GT(savedCoins, 0);
  f.world.Scene().Destroy(loop.GetGameObject());
  f.world.Step(0.02F);
  Velmora::Plugins::VelStats::PlayerStats::UseStore(nullptr);
  f.obscured.reset();
  f.store.reset();
  ::Game::Scripts::Models::PlayerData::ResetRegistration();
  f.store.emplace(std::move(engine::KeyValueStore::Open(f.dir / "save.db")).Value());
  f.obscured.emplace(std::move(engine::ObscuredStore::Create(*f.store, "test-secret", "device")).Value());
  Velmora::Plugins::VelStats::PlayerStats::UseStore(&*f.obscured);
  Velmora::Plugins::VelStats::PlayerStats::Initialize(&::Game::Scripts::Models::PlayerData::Stats());
  EXPECT_EQ(RunnerFixture::Data().PlayerLevel(), savedLevel);
  EXPECT_EQ(RunnerFixture::Data().CurrencyAmount(), savedCoins);
}

}  // namespace

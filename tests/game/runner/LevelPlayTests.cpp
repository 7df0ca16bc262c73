// Every shipped level, loaded from assets/Levels as the game loads it, is played to its finish by a
// skilled and a first-time bot, and the skilled run earns the higher multiplier. The files are also
// what the generator writes for the shipped plans, so they cannot drift from it.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "RunnerFixture.h"
#include "game/level/LevelBot.h"
#include "game/level/LevelGenerator.h"
#include "game/level/LevelTemplate.h"

namespace {

using namespace CpiTemplate::Game::Scripts;

std::vector<std::string> ShippedNames() {
  std::vector<std::string> names;
  for (const LevelPlan& plan : LevelGenerator::ShippedLevels()) names.push_back(plan.Name);
  return names;
}

/// One run of a shipped level in a fresh headless game, by a player past the first level and the dive hint.
BotResult PlayShipped(const std::string& name, BotStyle style) {
  quendra::test::RunnerFixture f;
  f.Data().SetFirstLevelCompleted(true);
  f.Data().SetDiveTutorialShown(true);
  auto built = LevelTemplate::Instantiate("Levels/Level_" + name, f.world.Scene());
  if (!built) {
    BotResult failed;
    failed.Reason = built.ErrorMessage();
    return failed;
  }
  auto* level = built.Value()->GetComponent<QuendraLevelBehaviour>();
  level->Initialize(nullptr);
  return LevelBot::Play(f.world.World(), *level, style, 120.0F);
}

std::string Describe(const char* who, const BotResult& r) {
  std::string text = fmt::format("{}: finished {} x{} zone {} in {:.1f} s, {} logs; {}\n", who, r.Finished,
                                 r.Multiplier, r.Zone, r.Seconds, r.LogsAtEnd, r.Reason);
  // The last events tell where the run went wrong.
  const std::size_t from = r.Events.size() > 12 ? r.Events.size() - 12 : 0;
  for (std::size_t i = from; i < r.Events.size(); ++i) text += "  " + r.Events[i] + "\n";
  return text;
}

class ShippedLevel : public ::testing::TestWithParam<std::string> {};

TEST_P(ShippedLevel, FastAndSlowRunsFinishAndTheFastOneEarnsMore) {
  const BotResult fast = PlayShipped(GetParam(), LevelBot::FastStyle);
  const BotResult slow = PlayShipped(GetParam(), LevelBot::SlowStyle);
  const LevelVerdict verdict = LevelBot::Judge(fast, slow);
  EXPECT_TRUE(verdict.Ok) << "Level_" << GetParam() << ": " << verdict.Reason << "\n"
                          << Describe(BotStyleName(LevelBot::FastStyle), fast)
                          << Describe(BotStyleName(LevelBot::SlowStyle), slow);
}

TEST_P(ShippedLevel, FileIsWhatTheGeneratorWrites) {
  const auto plans = LevelGenerator::ShippedLevels();
  const auto plan = std::find_if(plans.begin(), plans.end(), [](const LevelPlan& p) { return p.Name == GetParam(); });
  ASSERT_NE(plan, plans.end());
  const auto file = LevelTemplate::ResourceFile("Levels/Level_" + GetParam());
  std::ifstream in(file);
  ASSERT_TRUE(in) << "cannot read " << file;
  const auto written = nlohmann::ordered_json::parse(in, nullptr, false);
  ASSERT_FALSE(written.is_discarded()) << file << " is not valid JSON";
  EXPECT_EQ(written, LevelGenerator::Generate(*plan))
      << file << " differs from the generator's output; run `levelgen generate` and commit the result";
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevel, ::testing::ValuesIn(ShippedNames()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return "Level_" + p.param; });

}  // namespace

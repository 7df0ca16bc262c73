/*
 * Defines which player stats exist, with their bounds and first values, and gives typed access to
 * them. Register builds the table that StatsHolder owns for the life of the process, while the
 * getters and setters go through PlayerStats by key instead of touching the table. The table
 * returned by Stats therefore has to be the one PlayerStats was initialised with for the two to
 * agree. Values, dirty flags and saving are handled by the stats and the store, so PlayerData
 * itself holds no state.
 */
#include "game/flow/models/PlayerData.h"

#include <limits>
#include <memory>

#include "game/flow/GameConfig.h"
#include "game/flow/models/StatKeys.h"

namespace Game::Scripts::Models {
namespace {

using Velmora::Plugins::VelStats::PlayerStats;
using Velmora::Plugins::VelStats::StatsTable;
namespace M = Velmora::Plugins::VelStats::Models;

constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();

// Builds a fresh table in which each integer stat starts at its lower bound. The order of the Add
// calls is the order in which stats are later loaded and saved.
std::unique_ptr<StatsTable> Register() {
  auto table = std::make_unique<StatsTable>();
  table->Add(StatKeys::CurrencyAmount, std::make_unique<M::IntStat>(0, kIntMax, 0));
  // Levels count from 1. Since writes are clamped, setting 0 gives 1, and if the level already was
  // 1 nothing changes and the stat stays clean.
  table->Add(StatKeys::PlayerLevel, std::make_unique<M::IntStat>(1, kIntMax, 1));
  table->Add(StatKeys::FirstLevelCompleted, std::make_unique<M::BoolStat>(false));
  table->Add(StatKeys::Vibration, std::make_unique<M::BoolStat>(true));
  table->Add(StatKeys::SoundEnabled, std::make_unique<M::BoolStat>(true));
  // The index starts at -1, one below the first valid zero-based index, so a fresh player can be
  // told apart from one at index 0.
  table->Add(StatKeys::LeaderboardLeagueIndex, std::make_unique<M::IntStat>(-1, kIntMax, -1));
  table->Add(StatKeys::LeaderboardPosition, std::make_unique<M::IntStat>(1, kIntMax, 1));
  // The upper bound comes from GameConfig, so raising the maximum there also widens what this stat
  // accepts.
  table->Add(StatKeys::LogUpgradeLevel,
             std::make_unique<M::IntStat>(1, CpiTemplate::Game::Scripts::GameConfig::MaxLogUpgradeLevel, 1));
  table->Add(StatKeys::IncomeUpgradeLevel,
             std::make_unique<M::IntStat>(1, CpiTemplate::Game::Scripts::GameConfig::MaxIncomeUpgradeLevel, 1));
  table->Add(StatKeys::DiveTutorialShown, std::make_unique<M::BoolStat>(false));
  return table;
}

// Returns the owning pointer by reference so that ResetRegistration can replace the table in
// place. The function-local static is built on first use, which avoids depending on the
// initialisation order of globals in other source files.
std::unique_ptr<StatsTable>& StatsHolder() {
  static std::unique_ptr<StatsTable> stats = Register();
  return stats;
}

}  // namespace

PlayerData& PlayerData::Instance() {
  static PlayerData instance;
  StatsHolder();
  return instance;
}

StatsTable& PlayerData::Stats() { return *StatsHolder(); }

StatsTable& PlayerData::TmpStats() {
  static StatsTable empty;
  return empty;
}

// The assignment destroys the old table with its stats. References from Stats() and the raw
// pointer kept by PlayerStats then no longer point to a live table, so PlayerStats::Initialize has
// to be called with the new one before further access.
void PlayerData::ResetRegistration() { StatsHolder() = Register(); }

void PlayerData::BeginLevelResult() {
  // Only these two keys are held back; other dirty stats, such as settings, keep being written by
  // the periodic save in the meantime.
  PlayerStats::BeginLevelResult({StatKeys::CurrencyAmount, StatKeys::PlayerLevel});
}

// The type argument in each accessor must match the kind given in Register: int32 for IntStat and
// bool for BoolStat. BaseStat::Get throws InvalidCastException for a different type.
std::int32_t PlayerData::CurrencyAmount() const { return PlayerStats::Get<std::int32_t>(StatKeys::CurrencyAmount); }
void PlayerData::SetCurrencyAmount(std::int32_t v) { PlayerStats::Set<std::int32_t>(StatKeys::CurrencyAmount, v); }
std::int32_t PlayerData::PlayerLevel() const { return PlayerStats::Get<std::int32_t>(StatKeys::PlayerLevel); }
void PlayerData::SetPlayerLevel(std::int32_t v) { PlayerStats::Set<std::int32_t>(StatKeys::PlayerLevel, v); }
bool PlayerData::FirstLevelCompleted() const { return PlayerStats::Get<bool>(StatKeys::FirstLevelCompleted); }
void PlayerData::SetFirstLevelCompleted(bool v) { PlayerStats::Set<bool>(StatKeys::FirstLevelCompleted, v); }
bool PlayerData::Vibration() const { return PlayerStats::Get<bool>(StatKeys::Vibration); }
void PlayerData::SetVibration(bool v) { PlayerStats::Set<bool>(StatKeys::Vibration, v); }
bool PlayerData::SoundEnabled() const { return PlayerStats::Get<bool>(StatKeys::SoundEnabled); }
void PlayerData::SetSoundEnabled(bool v) { PlayerStats::Set<bool>(StatKeys::SoundEnabled, v); }
std::int32_t PlayerData::LeaderboardLeagueIndex() const {
  return PlayerStats::Get<std::int32_t>(StatKeys::LeaderboardLeagueIndex);
}
void PlayerData::SetLeaderboardLeagueIndex(std::int32_t v) {
  PlayerStats::Set<std::int32_t>(StatKeys::LeaderboardLeagueIndex, v);
}
std::int32_t PlayerData::LeaderboardPosition() const {
  return PlayerStats::Get<std::int32_t>(StatKeys::LeaderboardPosition);
}
void PlayerData::SetLeaderboardPosition(std::int32_t v) {
  PlayerStats::Set<std::int32_t>(StatKeys::LeaderboardPosition, v);
}
std::int32_t PlayerData::LogUpgradeLevel() const { return PlayerStats::Get<std::int32_t>(StatKeys::LogUpgradeLevel); }
void PlayerData::SetLogUpgradeLevel(std::int32_t v) { PlayerStats::Set<std::int32_t>(StatKeys::LogUpgradeLevel, v); }
std::int32_t PlayerData::IncomeUpgradeLevel() const {
  return PlayerStats::Get<std::int32_t>(StatKeys::IncomeUpgradeLevel);
}
void PlayerData::SetIncomeUpgradeLevel(std::int32_t v) {
  PlayerStats::Set<std::int32_t>(StatKeys::IncomeUpgradeLevel, v);
}
bool PlayerData::DiveTutorialShown() const { return PlayerStats::Get<bool>(StatKeys::DiveTutorialShown); }
void PlayerData::SetDiveTutorialShown(bool v) { PlayerStats::Set<bool>(StatKeys::DiveTutorialShown, v); }

}  // namespace Game::Scripts::Models

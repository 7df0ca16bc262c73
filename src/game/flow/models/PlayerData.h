#pragma once
// The game's saved player data: ten stats with their keys, kinds, bounds and
// first-run defaults, one property pair each. Reads and writes go through the
// stats store; a write is clamped and marks the stat dirty only on change.

#include <cstdint>

#include "game/flow/stats/PlayerStats.h"

namespace Game::Scripts::Models {

class PlayerData {
 public:
  /// The one instance, created (with the registration table) at first use.
  static PlayerData& Instance();
  /// The registered stats in table order.
  static Velmora::Plugins::VelStats::StatsTable& Stats();
  /// The temporary stats table (empty in this game).
  static Velmora::Plugins::VelStats::StatsTable& TmpStats();
  /// Rebuilds the table with first-run defaults (a new process, or a test).
  static void ResetRegistration();
  /// A level has ended: its coins and the level it moves to are saved together, by
  /// PlayerStats::SaveLevelResult, and by no save before it.
  static void BeginLevelResult();

  std::int32_t CurrencyAmount() const;
  void SetCurrencyAmount(std::int32_t v);
  std::int32_t PlayerLevel() const;
  void SetPlayerLevel(std::int32_t v);
  bool FirstLevelCompleted() const;
  void SetFirstLevelCompleted(bool v);
  bool Vibration() const;
  void SetVibration(bool v);
  bool SoundEnabled() const;
  void SetSoundEnabled(bool v);
  std::int32_t LeaderboardLeagueIndex() const;
  void SetLeaderboardLeagueIndex(std::int32_t v);
  std::int32_t LeaderboardPosition() const;
  void SetLeaderboardPosition(std::int32_t v);
  std::int32_t LogUpgradeLevel() const;
  void SetLogUpgradeLevel(std::int32_t v);
  std::int32_t IncomeUpgradeLevel() const;
  void SetIncomeUpgradeLevel(std::int32_t v);
  bool DiveTutorialShown() const;
  void SetDiveTutorialShown(bool v);
};

}  // namespace Game::Scripts::Models

#pragma once
// Constants of the game's economy.

#include <cstdint>

namespace CpiTemplate::Game::Scripts {

struct GameConfig {
  /// Price of the first upgrade, in coins.
  static constexpr std::int32_t InitialUpgradePrice = 250;
  /// Highest income upgrade level.
  static constexpr std::int32_t MaxIncomeUpgradeLevel = 20;
  /// Highest log-count upgrade level.
  static constexpr std::int32_t MaxLogUpgradeLevel = 20;
};

}  // namespace CpiTemplate::Game::Scripts

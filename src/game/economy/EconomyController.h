#pragma once
// The single source of upgrade prices. One instance lives in the game scene;
// the upgrade buttons reach it through Instance().
//
// Price of level L: 250 coins below level 2, otherwise the price of L - 1
// plus a fifth of it, computed step by step in 32-bit floats (so the integer
// prices of levels 2 … 20 are 300, 360, 432, 518, … 6655, 7987). Buttons
// charge and show the price truncated toward zero (ToCoins).

#include <cstdint>

#include "runtime/SingletonBehaviour.h"

namespace CpiTemplate::Game::Scripts {

class EconomyController : public ZelkorUtils::SingletonBehaviour<EconomyController> {
 public:
  /// Price of upgradeLevel in coins, as a 32-bit float (see the header comment).
  float GetUpgradePrice(std::int32_t upgradeLevel) const { return PriceOfLevel(upgradeLevel); }

  /// The price formula itself, for callers that have no scene (tools, tests).
  static float PriceOfLevel(std::int32_t upgradeLevel);
  /// A price truncated toward zero to whole coins; saturates at the 32-bit range instead of overflowing.
  static std::int32_t ToCoins(float price);

 protected:
  /// Nothing to set up: prices are computed on demand.
  void OnAwake() override {}
};

}  // namespace CpiTemplate::Game::Scripts

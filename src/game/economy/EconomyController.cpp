#include "game/economy/EconomyController.h"

#include <cmath>
#include <limits>

#include "game/flow/GameConfig.h"

namespace CpiTemplate::Game::Scripts {

float EconomyController::PriceOfLevel(std::int32_t upgradeLevel) {
  float price = static_cast<float>(GameConfig::InitialUpgradePrice);
  for (std::int32_t level = 2; level <= upgradeLevel; ++level) {
    // Two statements on purpose: the published prices are the ones of a plain float
    // multiply followed by a plain float add; a fused multiply-add would round once
    // instead of twice and shift some of them by a coin.
    const float fifth = price * 0.2F;
    price = price + fifth;
    // Past float range every further step stays infinite; stop instead of looping
    // through the rest of a huge level number.
    if (std::isinf(price)) break;
  }
  return price;
}

std::int32_t EconomyController::ToCoins(float price) {
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  if (std::isnan(price)) return 0;
  // 2^31 is exactly representable as a float; anything at or above it does not fit.
  if (price >= 2147483648.0F) return kMax;
  if (price <= -2147483648.0F) return kMin;
  return static_cast<std::int32_t>(price);
}

}  // namespace CpiTemplate::Game::Scripts

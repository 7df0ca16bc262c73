#pragma once

#include <cstdint>

namespace CpiTemplate::Game::Scripts::UI {

/// Where the coin bar's container has slid to.
enum class CoinBarPos : std::int32_t { None = 0, CoinBarLeft = 1, CoinBarRight = 2 };

}  // namespace CpiTemplate::Game::Scripts::UI

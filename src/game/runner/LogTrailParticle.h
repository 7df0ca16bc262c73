#pragma once

#include <cstdint>

namespace CpiTemplate::Game::Scripts {

/// Which trail a log shows.
enum class LogTrailParticle : std::int32_t { None = 0, Platform = 1, Booster = 2 };

}  // namespace CpiTemplate::Game::Scripts

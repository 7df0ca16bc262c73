#pragma once
// The saved player data a recorded run started from: read from the stats
// store when recording, put back before a replay starts.

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Result.h"

namespace CpiTemplate::Game::Scripts {

struct ReplayStats {
  /// The version of this game, which a replay must have been recorded by.
  static std::string GameVersion();
  /// Every int and bool stat of the initialised stats store, as (key, value text), in registration order.
  static std::vector<std::pair<std::string, std::string>> Capture();
  /// Sets each stat from its text; an unknown key or a value the stat cannot hold is an error naming it.
  static engine::Result<void> Apply(const std::vector<std::pair<std::string, std::string>>& stats);
};

}  // namespace CpiTemplate::Game::Scripts

#pragma once
// Checks the level named on the command line before the game starts, so a
// typo or a broken file fails at once with the levels that do exist.

#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace quendra::app {

/// The names of the level files in the assets ("01" for Levels/Level_01.json), sorted.
std::vector<std::string> AvailableLevels();
/// Fine when the level's file exists and is a valid template; else an error naming the level, the reason
/// and the levels that exist.
engine::Result<void> CheckLevel(const std::string& name);

}  // namespace quendra::app

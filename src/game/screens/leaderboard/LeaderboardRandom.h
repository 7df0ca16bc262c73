#pragma once
// The leaderboard's random draws (gains, names, flags) come from sources of
// its own, seeded from a copy of the world's random source: a run with a
// given seed shows the same board every time, and the board's draws never
// shift the draws of the game itself (levels, coins, replays).

#include <cstdint>

#include "engine/core/Random.h"
#include "engine/core/World.h"

namespace CpiTemplate::ZelkorFakeLeaderboard::Scripts {

/// A seed derived from the current world's random state (not advancing it) and salt.
inline std::uint64_t LeaderboardSeed(std::uint64_t salt) {
  engine::World* world = engine::World::TryCurrent();
  if (world == nullptr) return salt;
  std::mt19937_64 copy = world->GetRandom().Engine();
  return copy() ^ salt;
}

}  // namespace CpiTemplate::ZelkorFakeLeaderboard::Scripts

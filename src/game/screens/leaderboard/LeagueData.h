#pragma once
// One league of the simulated leaderboard: its name, the rank a player enters
// it at, and the range of ranks a game over gains in it.

#include <string>

namespace CpiTemplate::ZelkorFakeLeaderboard::Scripts {

struct LeagueData {
  /// Shown as the name followed by " LEAGUE".
  std::string LeagueName;
  /// The rank at which the player enters this league.
  int PlayerCount = 0;
  /// Smallest rank gain per game over.
  int MINProgressAmount = 1;
  /// Largest rank gain per game over (inclusive).
  int MAXProgressAmount = 1;
};

/// How a league cup is drawn.
enum class LeagueIndicatorState : int { Locked = 0, Current = 1, Passed = 2 };

}  // namespace CpiTemplate::ZelkorFakeLeaderboard::Scripts

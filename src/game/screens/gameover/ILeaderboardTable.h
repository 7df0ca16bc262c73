#pragma once
// What the game-over panel asks of the league table it can show in place of
// the emoji. The table lives in the panel's leaderboard slot.

#include <functional>

namespace CpiTemplate::Game::Scripts::UI {

class ILeaderboardTable {
 public:
  virtual ~ILeaderboardTable() = default;
  /// Builds the table; called once, at the panel's first open.
  virtual void Initialize() = 0;
  /// Moves the player's row for the level just ended; called at every open.
  virtual void UpdateLeaderboard() = 0;
  /// Plays the move; onComplete runs when it has finished.
  virtual void PlayUpdateAnimation(std::function<void()> onComplete) = 0;
  /// Resets the competitor frame when the panel closes.
  virtual void ResetCompetitorFrame() = 0;
};

}  // namespace CpiTemplate::Game::Scripts::UI

#pragma once
// Puts the league leaderboard into the game-over panel: builds the board in
// the panel's leaderboard slot, switches the panel's leaderboard on, and
// answers the panel's calls (first-open set-up, the update at every open,
// the scroll after the top area's drop, the reset at close).

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/screens/gameover/ILeaderboardTable.h"

namespace CpiTemplate::Game::Scripts::UI {
class GameOverPanel;
}

namespace CpiTemplate::ZelkorFakeLeaderboard::UI {

class LeaderboardTableElement;

class GameOverLeaderboard : public engine::Component, public Game::Scripts::UI::ILeaderboardTable {
 public:
  /// Builds the board in panel's slot and switches the panel's leaderboard on; returns the link.
  static GameOverLeaderboard* Attach(Game::Scripts::UI::GameOverPanel& panel);

  /// The board's table.
  engine::Weak<LeaderboardTableElement> _table;

  void Initialize() override;
  void UpdateLeaderboard() override;
  void PlayUpdateAnimation(std::function<void()> onComplete) override;
  void ResetCompetitorFrame() override;
};

}  // namespace CpiTemplate::ZelkorFakeLeaderboard::UI

#pragma once
// Builds the league leaderboard in code under a parent interface object: the
// league cups and title at the top, and below them the clipped list of five
// rows (three in view, one hidden above and one below), with the league table, the
// competitor database and the drawn flags.
//
// The board is assembled inactive and activated last (so its components wake
// with every reference set); the caller decides when to show it. The scene
// owns everything built.

#include <glm/vec2.hpp>
#include <memory>
#include <vector>

#include "game/screens/leaderboard/LeagueData.h"

namespace engine {
class GameObject;
}

namespace CpiTemplate::ZelkorFakeLeaderboard::UI {

class LeaderboardCompetitorElement;
class LeaderboardCompetitorsFrame;
class LeaderboardTableElement;

class LeaderboardFactory {
 public:
  /// Number of rows of the list.
  static constexpr int RowCount = 5;
  /// Reference units per board unit of the list.
  static constexpr float UnitScale = 2.6F;

  /// What Create built; valid while Root exists.
  struct Objects {
    engine::GameObject* Root = nullptr;
    LeaderboardTableElement* Table = nullptr;
    LeaderboardCompetitorsFrame* Frame = nullptr;
    std::vector<LeaderboardCompetitorElement*> Rows;
  };

  /// The game's leagues: a new player reaches the second within about ten game overs,
  /// the last takes hundreds.
  static std::vector<Scripts::LeagueData> DefaultLeagues();

  /// Builds the board under parent, centred at position (reference units from the parent's centre),
  /// with the given leagues (active when built).
  static Objects Create(engine::GameObject& parent, glm::vec2 position = {0.0F, 50.0F},
                        std::vector<Scripts::LeagueData> leagues = DefaultLeagues());
};

}  // namespace CpiTemplate::ZelkorFakeLeaderboard::UI

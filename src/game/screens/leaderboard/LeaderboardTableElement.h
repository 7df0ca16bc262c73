#pragma once
// The simulated league leaderboard on the game-over panel.
//
// There are no other players: the player's rank in the current league is a
// stored number that improves by a random gain after every level, won or
// lost, while made-up competitors scroll past the player's row. Reaching
// rank 1 moves the player to the next league at the next game over, until
// rank 1 of the last league, where the board stays still.
//
// Use: Initialize() once, then at every game over UpdateLeaderboard() (picks
// the gain and fills the rows) and PlayUpdateAnimation(done) (stores the new
// rank and plays the scroll); Reset() when the panel closes. Main thread only.

#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Random.h"
#include "game/screens/leaderboard/LeagueData.h"

namespace engine {
class Text;
}

namespace CpiTemplate::ZelkorFakeLeaderboard::UI {

class LeaderboardCompetitorsFrame;
class LeaderboardLeagueIndicatorElement;

class LeaderboardTableElement : public engine::Component {
 public:
  /// Scroll time of a gain of 1, in seconds.
  static constexpr float PlayerElementMoveMinTime = 0.5F;
  /// Scroll time of a gain of 20 or more, in seconds.
  static constexpr float PlayerElementMoveMaxTime = 2.0F;

  /// Raised when an ordering animation has finished.
  engine::Event<> ProgressUpdateCompleted;

  // Editor-set references and data.
  LeaderboardCompetitorsFrame* _competitorsFrame = nullptr;
  /// One cup per league, in league order.
  std::vector<LeaderboardLeagueIndicatorElement*> _leagueIndicatorElements;
  /// The current league's title.
  engine::Text* _leagueIndicatorText = nullptr;
  /// The leagues, in order.
  std::vector<Scripts::LeagueData> _leagueData;

  /// The leagues.
  const std::vector<Scripts::LeagueData>& LeagueData() const { return _leagueData; }
  /// The scrolling list.
  LeaderboardCompetitorsFrame* CompetitorsFrame() const { return _competitorsFrame; }

  /// First-time set-up of the stored league and rank (the registered defaults normally make it a no-op).
  void Initialize();
  /// Computes this game over's gain (entering the next league first at rank 1) and fills the rows.
  void UpdateLeaderboard();
  /// Stores the new rank and plays the scroll; onUpdateAnimationComplete runs when it ends
  /// (at once on the completed board).
  void PlayUpdateAnimation(std::function<void()> onUpdateAnimationComplete = {});
  /// Puts the rows back at their initial places.
  void Reset();

  /// True at rank 1 of the last league.
  bool IsCompleted() const;
  /// The gain of the last update.
  int ProgressAmount() const { return _progressAmount; }
  /// The scroll time of the last update, in seconds.
  float MovementTime() const { return _movementTime; }
  /// The league index of the last update.
  int CurrentLeagueDataIndex() const { return _currentLeagueDataIndex; }
  /// Scroll time for a gain: 0.5 s for 1, rising linearly to 2.0 s for 20 or more.
  static float MovementTimeFor(int progressAmount);

 protected:
  void Awake() override;

 private:
  void SetLeague(int leagueIndex);
  void OnOrderingCompleted();

  engine::Random _random;
  Scripts::LeagueData _currentLeagueData;
  int _playerCurrentPosition = 0;
  int _progressAmount = 0;
  int _currentLeagueDataIndex = 0;
  float _movementTime = PlayerElementMoveMinTime;
};

}  // namespace CpiTemplate::ZelkorFakeLeaderboard::UI

#pragma once
// The visible rows of the leaderboard and their scroll.
//
// N rows sit OneUnitMovementAmount apart, top to bottom; the top row is a
// buffer above the clipped list (CompetitorElementCountAboveTheFirstPosition),
// so the player's row is the first or the second visible one, and rows wrap
// out of sight. An update
// fills the rows with consecutive ranks around the player's current rank;
// the reorder then grows the player's row, counts its rank down while every
// other row scrolls down (wrapping from the bottom to the top as a fresh
// competitor with a better rank), and shrinks it back.
//
// Distances are in board units; UnitScale converts them to the reference
// units the rows are placed in. Scroll and scale run on real time. Main thread only.

#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/tween/Sequence.h"

namespace CpiTemplate::ZelkorFakeLeaderboard::Scripts {
class LeaderboardDatabase;
}

namespace CpiTemplate::ZelkorFakeLeaderboard::UI {

class LeaderboardCompetitorElement;

class LeaderboardCompetitorsFrame : public engine::Component {
 public:
  static constexpr float CompetitorElementScaleAmount = 1.1F;
  /// Seconds of the player's row growing and shrinking.
  static constexpr float CompetitorElementScaleTime = 0.5F;
  static constexpr float CompetitorElementHeight = 47.0F;
  static constexpr float GapBetweenCompetitorElements = 8.5F;
  /// Where rows wrap: below -BottomToTopTransferringGap they reappear at +BottomToTopTransferringGap.
  static constexpr float BottomToTopTransferringGap = 138.75F;
  /// One row: its height plus the gap.
  static constexpr float OneUnitMovementAmount = 55.5F;
  static constexpr int CompetitorElementCountAboveTheFirstPosition = 1;

  /// Raised when the player's row has finished its animation.
  engine::Event<> OrderingCompleted;

  // Editor-set references and values.
  Scripts::LeaderboardDatabase* _database = nullptr;
  /// The rows, top to bottom.
  std::vector<LeaderboardCompetitorElement*> _competitorElements;
  /// Reference units per board unit.
  float _unitScale = 1.0F;

  /// Stores the scroll time (seconds) and the gain, then fills the rows.
  void UpdateProgress(int playerCurrentPosition, float movementTime, int progressAmount);
  /// Plays the scroll; onSequenceCompleted runs once the player's row has shrunk back.
  void ReorderCompetitors(std::function<void()> onSequenceCompleted = {});
  /// Stops the scroll and puts every row back at its initial place.
  void Reset();

  /// The row showing the player (null before the first update).
  LeaderboardCompetitorElement* PlayerElement() const { return _playerElement; }
  /// Index of the player's row.
  int PlayerArrayPosition() const { return _playerArrayPosition; }
  /// Distance every other row scrolls, in board units: gain × 277.5 ÷ N.
  float MovementAmount() const;
  /// 1 when row k must scroll one row further so that it passes the player, else 0.
  int CycleMargin(int k) const;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void SetCompetitors(int playerCurrentPosition, int progressAmount);
  void StartScrolling();
  void OnSentToTop(LeaderboardCompetitorElement& element);

  std::vector<engine::Weak<LeaderboardCompetitorElement>> _subscribed;
  LeaderboardCompetitorElement* _playerElement = nullptr;
  engine::Sequence _sequence;
  float _reorderingTime = 0.0F;
  int _progressAmount = 0;
  int _playerCurrentPosition = 0;
  int _playerNewPosition = 0;
  int _playerArrayPosition = 0;
};

}  // namespace CpiTemplate::ZelkorFakeLeaderboard::UI

#pragma once
// One row of the leaderboard: flag, name and "#rank", on a background with an
// outer frame that only the player's row shows (a gold one at rank 1).
//
// A row scrolls by itself once StartMoving is called: every frame (real time)
// it moves down at a constant speed; when it reaches the lower bound it jumps
// to the upper bound, keeping the overshoot, and raises SentToTop so its owner
// can give it a fresh competitor. Main thread only.

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/Sprite.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace CpiTemplate::ZelkorFakeLeaderboard::UI {

/// A picture for an image: a sprite tinted by a colour.
struct LeaderboardPicture {
  std::shared_ptr<const engine::Sprite> Sprite;
  glm::vec4 Color{1.0F};
};

class LeaderboardCompetitorElement : public engine::Component {
 public:
  /// Raised with this row when it wrapped from the bottom to the top.
  engine::Event<LeaderboardCompetitorElement&> SentToTop;

  // Editor-set references.
  engine::Text* _nameText = nullptr;
  engine::Text* _positionText = nullptr;
  engine::Image* _backgroundImage = nullptr;
  engine::Image* _outerFrameImage = nullptr;
  engine::Image* _flagImage = nullptr;
  /// The outer frame of the player's row at rank 1, and at any other rank.
  LeaderboardPicture _firstPositionOuterFrame;
  LeaderboardPicture _otherPositionOuterFrame;
  /// Background colours of the player's row and of the competitors' rows.
  glm::vec4 _playerBackgroundColor{1.0F};
  glm::vec4 _competitorBackgroundColor{1.0F};

  /// The rank this row stands for.
  int Position() const { return _position; }
  /// Whether this row shows the player.
  bool IsPlayer() const { return _isPlayer; }
  /// True while a StartMoving scroll runs.
  bool IsMoving() const { return _isMoving; }

  /// Stores the rank and shows the name, the flag and "#" followed by the rank.
  void SetData(const std::string& name, int position, std::shared_ptr<const engine::Sprite> flag);
  /// The player's row counts its rank text linearly to newPosition over duration seconds (real time);
  /// any other row only stores the rank.
  void UpdatePosition(int newPosition, float duration);
  /// Marks the row as the player's (also picks the background colour).
  void SetIsPlayer(bool isPlayer);
  /// Makes the row's pictures and texts clipped by the list (true) or drawn outside it (false).
  void SetElementMask(bool isOpen);
  /// Shows the outer frame on the player's row (first-rank picture when isFirstPosition); hides it elsewhere.
  void SetOuterFrame(bool isFirstPosition);
  /// Moves down by amount (reference units) over duration seconds between lower and upper, wrapping.
  void StartMoving(float amount, float duration, float lowerBound, float upperBound);
  /// Stops any scroll and goes back to the anchored position recorded at creation.
  void Reset();

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void ShowPosition(int position);
  void StopMoving();

  glm::vec2 _initialAnchorPosition{0.0F};
  int _position = 0;
  bool _isPlayer = false;
  bool _isMoving = false;
  float _lowerBoundYAxisPosition = 0.0F;
  float _upperBoundYAxisPosition = 0.0F;
  float _moveSpeed = 0.0F;
  float _targetedMoveTime = 0.0F;
  float _totalMoveTime = 0.0F;
};

}  // namespace CpiTemplate::ZelkorFakeLeaderboard::UI

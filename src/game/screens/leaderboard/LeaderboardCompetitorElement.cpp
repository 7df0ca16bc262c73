/*
 * Runs one row of the leaderboard: its texts, flag and frame, and its part in the scroll.
 * StartMoving sets a speed and Update carries the row down by it; a row that passes the lower
 * bound comes back in at the upper one and raises SentToTop, so a few rows can stand for a long
 * list. The player's row counts its rank visibly, while other rows store theirs and show it when
 * the scroll stops. The player flag must therefore be set before ranks and frames are updated.
 */
#include "game/screens/leaderboard/LeaderboardCompetitorElement.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace CpiTemplate::ZelkorFakeLeaderboard::UI {

void LeaderboardCompetitorElement::Awake() {
  // The place held on waking is the one Reset returns to; later moves do not change it.
  _initialAnchorPosition = engine::RectTransform::Require(GetGameObject()).AnchoredPosition();
}

// The rank tween calls back into this object, so it must not outlive it.
void LeaderboardCompetitorElement::OnDestroy() { engine::Tweens::Kill(this); }

void LeaderboardCompetitorElement::SetData(const std::string& name, int position,
                                           std::shared_ptr<const engine::Sprite> flag) {
  _position = position;
  if (_nameText != nullptr) _nameText->SetText(name);
  if (_flagImage != nullptr) _flagImage->SetSprite(std::move(flag));
  ShowPosition(position);
}

void LeaderboardCompetitorElement::ShowPosition(int position) {
  if (_positionText != nullptr) _positionText->SetText(fmt::format("#{}", position));
}

// Other rows only store the new rank here; StopMoving puts it on the label.
void LeaderboardCompetitorElement::UpdatePosition(int newPosition, float duration) {
  if (!_isPlayer) {
    _position = newPosition;
    return;
  }
  // Ends a count still running, so two tweens do not write the same label. The new count starts
  // from the rank reached so far, because _position follows each step: stopped at 35 on the way
  // from 50 to 20, it goes on from 35.
  engine::Tweens::Kill(this);
  engine::Tweens::Manager()
      .FromTo<int>(
          [this](int value) {
            _position = value;
            ShowPosition(value);
          },
          _position, newPosition, duration)
      .SetEase(engine::Ease::Linear)
      .SetUpdate(true)
      .SetTarget(this);
}

void LeaderboardCompetitorElement::SetIsPlayer(bool isPlayer) {
  _isPlayer = isPlayer;
  if (_backgroundImage != nullptr) {
    _backgroundImage->SetColor(isPlayer ? _playerBackgroundColor : _competitorBackgroundColor);
  }
}

// Switches whether the row's graphics are clipped by an enclosing mask. Parts that were not set
// are skipped, and StopMoving switches clipping back on.
void LeaderboardCompetitorElement::SetElementMask(bool isOpen) {
  for (engine::Graphic* g : {static_cast<engine::Graphic*>(_outerFrameImage),
                             static_cast<engine::Graphic*>(_backgroundImage), static_cast<engine::Graphic*>(_flagImage),
                             static_cast<engine::Graphic*>(_nameText), static_cast<engine::Graphic*>(_positionText)}) {
    if (g != nullptr) g->SetMaskable(isOpen);
  }
}

// Only the player's row has a frame, with one picture for first place and another for the rest.
void LeaderboardCompetitorElement::SetOuterFrame(bool isFirstPosition) {
  if (_outerFrameImage == nullptr) return;
  if (!_isPlayer) {
    _outerFrameImage->GetGameObject().SetActive(false);
    return;
  }
  const LeaderboardPicture& picture = isFirstPosition ? _firstPositionOuterFrame : _otherPositionOuterFrame;
  _outerFrameImage->SetSprite(picture.Sprite);
  _outerFrameImage->SetColor(picture.Color);
  _outerFrameImage->GetGameObject().SetActive(true);
}

// Moves the row down by amount over duration seconds; the bounds are anchored y positions. Their
// distance is how far a row jumps up on wrapping, so it has to match the height of the whole loop
// of rows for the spacing to hold.
void LeaderboardCompetitorElement::StartMoving(float amount, float duration, float lowerBound, float upperBound) {
  _lowerBoundYAxisPosition = lowerBound;
  _upperBoundYAxisPosition = upperBound;
  _targetedMoveTime = duration;
  _totalMoveTime = 0.0F;
  if (duration <= 0.0F) {
    // Nothing to animate: the whole distance at once, wrapping as often as it takes.
    _moveSpeed = 0.0F;
    auto& rect = engine::RectTransform::Require(GetGameObject());
    float y = rect.AnchoredPosition().y - amount;
    const float span = upperBound - lowerBound;
    // With bounds -100 and 100, a row at 0 moved by 250 lands at -250, wraps once to -50 and
    // stops, with one event raised. The test on span keeps the loop from running forever when the
    // bounds are equal or swapped.
    while (span > 0.0F && y <= lowerBound) {
      y += span;
      // Placed before the event, so that listeners find the row already at its new position.
      rect.SetAnchoredPosition({0.0F, y});
      SentToTop.Raise(*this);
    }
    rect.SetAnchoredPosition({0.0F, y});
    StopMoving();
    return;
  }
  // Units per second: 300 units in 2 seconds give 150.
  _moveSpeed = amount / duration;
  _isMoving = true;
}

void LeaderboardCompetitorElement::Update() {
  if (!_isMoving) return;
  auto& rect = engine::RectTransform::Require(GetGameObject());
  if (_totalMoveTime < _targetedMoveTime) {
    const float dt = engine::World::Current().GetTime().UnscaledDeltaTime();
    // The last step is cut back so the row travels exactly amount in total.
    const float step = std::min(dt, _targetedMoveTime - _totalMoveTime);
    _totalMoveTime += step;
    float y = rect.AnchoredPosition().y - _moveSpeed * step;
    rect.SetAnchoredPosition({0.0F, y});
    if (y <= _lowerBoundYAxisPosition) {
      // The overshoot is carried over to keep the gaps between rows even: with bounds -100 and
      // 100, a row at -103 comes back at 97, not 100.
      y = _upperBoundYAxisPosition - (_lowerBoundYAxisPosition - y);
      rect.SetAnchoredPosition({0.0F, y});
      SentToTop.Raise(*this);
    }
  }
  // Checked after the move, so the row can stop in the same frame as its last step.
  if (_totalMoveTime >= _targetedMoveTime) StopMoving();
}

void LeaderboardCompetitorElement::StopMoving() {
  _isMoving = false;
  _totalMoveTime = 0.0F;
  SetElementMask(true);
  // The rank a row holds once its scroll is over; a row that was carried past the player
  // took one more rank, which its text would otherwise not show.
  if (!_isPlayer) ShowPosition(_position);
}

// Ends the scroll and restores the place only; rank, texts, frame and mask stay as they are.
void LeaderboardCompetitorElement::Reset() {
  _isMoving = false;
  _totalMoveTime = 0.0F;
  engine::RectTransform::Require(GetGameObject()).SetAnchoredPosition(_initialAnchorPosition);
}

}  // namespace CpiTemplate::ZelkorFakeLeaderboard::UI

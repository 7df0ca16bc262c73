/*
 * Shows the player climbing a ranked list with a small ring of reused rows. UpdateProgress fills
 * the rows around the old rank and keeps the gain and time; ReorderCompetitors then plays a tween
 * sequence whose middle step sets the other rows scrolling. Those rows move by themselves and
 * report through SentToTop when they wrap, which is where they get a new rank and competitor.
 * UpdateProgress has to come first, since it picks the player's row and the slot CycleMargin
 * counts from.
 */
#include "game/screens/leaderboard/LeaderboardCompetitorsFrame.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/TweenSystem.h"
#include "game/screens/leaderboard/LeaderboardCompetitorElement.h"
#include "game/screens/leaderboard/LeaderboardDatabase.h"

namespace CpiTemplate::ZelkorFakeLeaderboard::UI {

void LeaderboardCompetitorsFrame::Awake() {
  for (LeaderboardCompetitorElement* row : _competitorElements) {
    if (row == nullptr) continue;
    row->SentToTop.Subscribe(this, &LeaderboardCompetitorsFrame::OnSentToTop);
    _subscribed.emplace_back(row);
  }
}

// The sequence is killed first because its callbacks hold a raw this; the weak references let rows
// destroyed earlier be skipped.
void LeaderboardCompetitorsFrame::OnDestroy() {
  _sequence.Kill();
  for (const auto& row : _subscribed) {
    if (LeaderboardCompetitorElement* r = row.Get()) r->SentToTop.Unsubscribe(this, &LeaderboardCompetitorsFrame::OnSentToTop);
  }
  _subscribed.clear();
}

float LeaderboardCompetitorsFrame::MovementAmount() const {
  const auto n = static_cast<float>(std::max<std::size_t>(_competitorElements.size(), 1));
  return static_cast<float>(_progressAmount) * (5.0F * OneUnitMovementAmount) / n;
}

// d is how many rows down row k travels to reach the player's slot, wrapping included. Whole turns
// bring a row back to where it began, so only the remainder counts. With five rows, the player at
// index 2 and a gain of 7, the remainder is 2: rows 1 and 0 (d 1 and 2) get the extra row, rows 4
// and 3 (d 3 and 4) do not.
int LeaderboardCompetitorsFrame::CycleMargin(int k) const {
  const int n = static_cast<int>(_competitorElements.size());
  if (n == 0) return 0;
  int d = _playerArrayPosition - k;
  if (d < 0) d += n;
  return (_progressAmount % n) >= d ? 1 : 0;
}

void LeaderboardCompetitorsFrame::UpdateProgress(int playerCurrentPosition, float movementTime, int progressAmount) {
  _reorderingTime = movementTime;
  _progressAmount = progressAmount;
  SetCompetitors(playerCurrentPosition, progressAmount);
}

void LeaderboardCompetitorsFrame::SetCompetitors(int playerCurrentPosition, int progressAmount) {
  _playerCurrentPosition = playerCurrentPosition;
  _playerNewPosition = playerCurrentPosition - progressAmount;
  // New ranks 1 and 2 give index 1, higher numbers index 2, so index 0 stays the hidden buffer.
  _playerArrayPosition = std::clamp(_playerNewPosition, 2, 3) - 1;
  _playerElement = nullptr;
  for (std::size_t i = 0; i < _competitorElements.size(); ++i) {
    LeaderboardCompetitorElement* row = _competitorElements[i];
    if (row == nullptr) continue;
    const bool isPlayer = static_cast<int>(i) == _playerArrayPosition;
    if (isPlayer) {
      _playerElement = row;
      // Drawn above the rows that scroll past it.
      row->GetTransform().SetAsLastSibling();
    }
    // The player's row leaves the clip because it outgrows it: the factory's 900-wide row becomes
    // 990 at scale 1.1, in a 940-wide list.
    row->SetElementMask(!isPlayer);
    row->SetIsPlayer(isPlayer);
    // Must follow SetIsPlayer, as only the player's row shows a frame; the new rank picks it,
    // before the count starts.
    row->SetOuterFrame(_playerNewPosition == 1);
    const int rank = playerCurrentPosition + static_cast<int>(i) - _playerArrayPosition;
    if (_database != nullptr) {
      row->SetData(_database->GetName(isPlayer), rank, _database->GetFlag(isPlayer));
    } else {
      row->SetData(isPlayer ? std::string(Scripts::LeaderboardDatabase::PlayerName) : std::string(), rank, nullptr);
    }
  }
}

void LeaderboardCompetitorsFrame::ReorderCompetitors(std::function<void()> onSequenceCompleted) {
  _sequence.Kill();
  if (_playerElement == nullptr) {
    if (onSequenceCompleted) onSequenceCompleted();
    return;
  }
  engine::Transform& player = _playerElement->GetTransform();
  auto& tweens = engine::Tweens::Manager();
  _sequence = tweens.CreateSequence();
  // StartScrolling returns at once, so the interval holds the sequence open while the rows move.
  // OrderingCompleted is raised before onSequenceCompleted runs.
  _sequence
      .Append(engine::TransformTweens::DOScale(player, glm::vec3(CompetitorElementScaleAmount),
                                               CompetitorElementScaleTime)
                  .SetEase(engine::Ease::Linear))
      .AppendCallback([this] { StartScrolling(); })
      .AppendInterval(_reorderingTime)
      .Append(engine::TransformTweens::DOScale(player, glm::vec3(1.0F), CompetitorElementScaleTime)
                  .SetEase(engine::Ease::Linear))
      .AppendCallback([this] {
        OrderingCompleted.Raise();
        if (_playerElement != nullptr) _playerElement->SetElementMask(true);
      });
  _sequence.SetUpdate(true).SetTarget(this).OnComplete([done = std::move(onSequenceCompleted)] {
    if (done) done();
  });
}

void LeaderboardCompetitorsFrame::StartScrolling() {
  if (_playerElement != nullptr) _playerElement->UpdatePosition(_playerNewPosition, _reorderingTime);
  const float lower = -BottomToTopTransferringGap * _unitScale;
  const float upper = BottomToTopTransferringGap * _unitScale;
  for (std::size_t k = 0; k < _competitorElements.size(); ++k) {
    LeaderboardCompetitorElement* row = _competitorElements[k];
    if (row == nullptr || row == _playerElement) continue;
    const int margin = CycleMargin(static_cast<int>(k));
    row->UpdatePosition(row->Position() + std::max(0, margin), _reorderingTime);
    // Old rank 20 at index 2 with a gain of 7: row 1 is bumped from rank 19 to 20, moves 8 rows,
    // wraps once to rank 15 and stops at index 4, two below the player's new 13.
    const float amount = (MovementAmount() + static_cast<float>(margin) * OneUnitMovementAmount) * _unitScale;
    row->StartMoving(amount, _reorderingTime, lower, upper);
  }
}

// Dropping n ranks keeps the ring consecutive: of five rows ranked 18 to 22, the bottom one
// returns above 18 as 17.
void LeaderboardCompetitorsFrame::OnSentToTop(LeaderboardCompetitorElement& element) {
  const int n = static_cast<int>(_competitorElements.size());
  const bool isPlayer = element.IsPlayer();
  if (_database != nullptr) {
    element.SetData(_database->GetName(isPlayer), element.Position() - n, _database->GetFlag(isPlayer));
  } else {
    element.SetData({}, element.Position() - n, nullptr);
  }
}

void LeaderboardCompetitorsFrame::Reset() {
  _sequence.Kill();
  for (LeaderboardCompetitorElement* row : _competitorElements) {
    if (row == nullptr) continue;
    // Running scale tweens must end before the scale is set, or they would overwrite it.
    engine::Tweens::Kill(&row->GetTransform());
    row->GetTransform().SetLocalScale(glm::vec3(1.0F));
    row->Reset();
  }
}

}  // namespace CpiTemplate::ZelkorFakeLeaderboard::UI

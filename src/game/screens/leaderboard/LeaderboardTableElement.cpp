/*
 * Moves the player through the leagues and keeps the progress in PlayerData. Initialize gives a
 * new player a starting place, UpdateLeaderboard promotes if due, draws the next gain and prepares
 * the rows, and PlayUpdateAnimation stores the new rank and starts the scroll. The last two work
 * as a pair: the second uses the rank and gain the first left in the members. Completion travels
 * back from the rows' frame through OrderingCompleted to ProgressUpdateCompleted.
 */
#include "game/screens/leaderboard/LeaderboardTableElement.h"

#include <algorithm>

#include "game/screens/leaderboard/LeaderboardRandom.h"
#include "engine/ui/Text.h"
#include "game/flow/models/PlayerData.h"
#include "game/flow/models/StatKeys.h"
#include "game/flow/stats/PlayerStats.h"
#include "game/screens/leaderboard/LeaderboardCompetitorsFrame.h"
#include "game/screens/leaderboard/LeaderboardLeagueIndicatorElement.h"
#include "runtime/ZelLog.h"

namespace CpiTemplate::ZelkorFakeLeaderboard::UI {
namespace {

using ::Game::Scripts::Models::PlayerData;
using ::Game::Scripts::Models::StatKeys;

const ZelkorLog::ZelLog& Log() {
  static const ZelkorLog::ZelLog log("LeaderboardTableElement", ZelkorLog::DebugLevels::Info);
  return log;
}

}  // namespace

void LeaderboardTableElement::Awake() { _random.Seed(Scripts::LeaderboardSeed(0x6761696e73ULL)); }

// Linear between the two limits: a gain of 1 takes the minimum time, 20 or more the maximum, and
// 10 lies 9/19 of the way. A gain of 0 also takes the minimum.
float LeaderboardTableElement::MovementTimeFor(int progressAmount) {
  const int clamped = std::clamp(progressAmount, 1, 20);
  return PlayerElementMoveMinTime +
         static_cast<float>(clamped - 1) * (PlayerElementMoveMaxTime - PlayerElementMoveMinTime) / 19.0F;
}

// The >= also accepts a stored league index beyond the table.
bool LeaderboardTableElement::IsCompleted() const {
  const PlayerData& data = PlayerData::Instance();
  return !_leagueData.empty() && data.LeaderboardLeagueIndex() >= static_cast<int>(_leagueData.size()) - 1 &&
         data.LeaderboardPosition() == 1;
}

// Does nothing once a league index is stored, so progress survives later calls. A new player
// starts last in the first league, at rank 40 of 40 with the default leagues.
void LeaderboardTableElement::Initialize() {
  if (Velmora::Plugins::VelStats::PlayerStats::HasStat(StatKeys::LeaderboardLeagueIndex)) return;
  if (_leagueData.empty()) return;
  PlayerData& data = PlayerData::Instance();
  data.SetLeaderboardLeagueIndex(0);
  data.SetLeaderboardPosition(_leagueData.front().PlayerCount);
}

void LeaderboardTableElement::UpdateLeaderboard() {
  if (_leagueData.empty()) {
    Log().Error("No leagues to show", "UpdateLeaderboard");
    return;
  }
  PlayerData& data = PlayerData::Instance();
  const int last = static_cast<int>(_leagueData.size()) - 1;
  int position = data.LeaderboardPosition();
  // A stored index past the table (a shorter table in a later version) stays in the last league.
  int league = std::min(data.LeaderboardLeagueIndex(), last);
  if (league != data.LeaderboardLeagueIndex()) data.SetLeaderboardLeagueIndex(league);

  // Rank 1 in any league but the last leads to promotion here, on the update after the one that
  // reached it, so the player first sees the win in the old league.
  const bool completed = league == last && position == 1;
  if (position == 1 && !completed) {
    ++league;
    data.SetLeaderboardLeagueIndex(league);
    position = _leagueData[static_cast<std::size_t>(league)].PlayerCount;
    // Stored with the league, so an update whose scroll never plays does not skip the next league.
    data.SetLeaderboardPosition(position);
  }
  league = std::max(league, 0);
  _currentLeagueDataIndex = league;
  _currentLeagueData = _leagueData[static_cast<std::size_t>(league)];
  SetLeague(league);

  const int low = std::min(_currentLeagueData.MINProgressAmount, _currentLeagueData.MAXProgressAmount);
  const int high = std::max(_currentLeagueData.MINProgressAmount, _currentLeagueData.MAXProgressAmount);
  // The upper bound is exclusive, hence the + 1. A gain that would pass rank 1 is cut to land on
  // it: from rank 5 a draw of 6 becomes 4. From rank 8 the same draw stands and gives rank 2. At
  // rank 1 in the last league the gain is 0.
  int gain = _random.Range(low, high + 1);
  if (position - gain < 2) gain = position - 1;
  _playerCurrentPosition = position;
  _progressAmount = gain;
  _movementTime = MovementTimeFor(gain);
  if (_competitorsFrame != nullptr) _competitorsFrame->UpdateProgress(position, _movementTime, gain);
}

// Needs a preceding UpdateLeaderboard. When the last league is already won, only the callback runs
// and ProgressUpdateCompleted is not raised.
void LeaderboardTableElement::PlayUpdateAnimation(std::function<void()> onUpdateAnimationComplete) {
  if (IsCompleted()) {
    if (onUpdateAnimationComplete) onUpdateAnimationComplete();
    return;
  }
  // Stored before the scroll starts, so the gain counts even if the animation is cut short.
  PlayerData::Instance().SetLeaderboardPosition(_playerCurrentPosition - _progressAmount);
  if (_competitorsFrame == nullptr) {
    ProgressUpdateCompleted.Raise();
    if (onUpdateAnimationComplete) onUpdateAnimationComplete();
    return;
  }
  // Subscribed for one run; OnOrderingCompleted removes it again. ProgressUpdateCompleted is
  // therefore raised before onUpdateAnimationComplete is called.
  _competitorsFrame->OrderingCompleted.Subscribe(this, &LeaderboardTableElement::OnOrderingCompleted);
  _competitorsFrame->ReorderCompetitors(std::move(onUpdateAnimationComplete));
}

void LeaderboardTableElement::OnOrderingCompleted() {
  if (_competitorsFrame != nullptr) {
    _competitorsFrame->OrderingCompleted.Unsubscribe(this, &LeaderboardTableElement::OnOrderingCompleted);
  }
  ProgressUpdateCompleted.Raise();
}

void LeaderboardTableElement::Reset() {
  if (_competitorsFrame != nullptr) _competitorsFrame->Reset();
}

// Expects an index inside _leagueData. The title is set along with the matching cup.
void LeaderboardTableElement::SetLeague(int leagueIndex) {
  for (std::size_t i = 0; i < _leagueIndicatorElements.size(); ++i) {
    LeaderboardLeagueIndicatorElement* cup = _leagueIndicatorElements[i];
    if (cup == nullptr) continue;
    const int index = static_cast<int>(i);
    if (index < leagueIndex) {
      cup->SetState(Scripts::LeagueIndicatorState::Passed);
    } else if (index == leagueIndex) {
      cup->SetState(Scripts::LeagueIndicatorState::Current);
      if (_leagueIndicatorText != nullptr) {
        _leagueIndicatorText->SetText(_leagueData[static_cast<std::size_t>(leagueIndex)].LeagueName + " LEAGUE");
      }
    } else {
      cup->SetState(Scripts::LeagueIndicatorState::Locked);
    }
  }
  // Without cups the loop never reaches the title, so it is set here.
  if (_leagueIndicatorElements.empty() && _leagueIndicatorText != nullptr) {
    _leagueIndicatorText->SetText(_leagueData[static_cast<std::size_t>(leagueIndex)].LeagueName + " LEAGUE");
  }
}

}  // namespace CpiTemplate::ZelkorFakeLeaderboard::UI

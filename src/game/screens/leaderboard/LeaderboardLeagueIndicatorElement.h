#pragma once
// One league cup of the leaderboard: a disabled cup for leagues ahead, an
// enabled cup for leagues passed, and for the current league the enabled cup
// on a background inside an outer frame.

#include <string>

#include "engine/core/Component.h"
#include "game/screens/leaderboard/LeagueData.h"

namespace engine {
class Image;
}

namespace CpiTemplate::ZelkorFakeLeaderboard::UI {

class LeaderboardLeagueIndicatorElement : public engine::Component {
 public:
  // Editor-set pictures.
  engine::Image* _backgroundImage = nullptr;
  engine::Image* _outerFrameImage = nullptr;
  engine::Image* _disabledCupImage = nullptr;
  engine::Image* _enabledCupImage = nullptr;
  /// The league's name.
  std::string LeagueName;

  /// Hides all four pictures, then shows those of the state.
  void SetState(Scripts::LeagueIndicatorState state);
  /// The state last set.
  Scripts::LeagueIndicatorState State() const { return _state; }

 private:
  Scripts::LeagueIndicatorState _state = Scripts::LeagueIndicatorState::Locked;
};

}  // namespace CpiTemplate::ZelkorFakeLeaderboard::UI

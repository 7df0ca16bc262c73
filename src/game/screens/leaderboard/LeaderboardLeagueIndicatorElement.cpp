/*
 * Turns a league's state into the set of pictures its cup shows.
 */
#include "game/screens/leaderboard/LeaderboardLeagueIndicatorElement.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"

namespace CpiTemplate::ZelkorFakeLeaderboard::UI {
namespace {

// A picture that was not set is skipped, so a cup may lack some of them.
void Show(engine::Image* image, bool shown) {
  if (image != nullptr) image->GetGameObject().SetActive(shown);
}

}  // namespace

void LeaderboardLeagueIndicatorElement::SetState(Scripts::LeagueIndicatorState state) {
  _state = state;
  // Hiding everything first means a state only lists what it shows, and nothing remains from the
  // previous one, such as the frame when Current becomes Passed.
  Show(_backgroundImage, false);
  Show(_outerFrameImage, false);
  Show(_disabledCupImage, false);
  Show(_enabledCupImage, false);
  switch (state) {
    case Scripts::LeagueIndicatorState::Locked:
      Show(_disabledCupImage, true);
      break;
    case Scripts::LeagueIndicatorState::Current:
      Show(_backgroundImage, true);
      Show(_enabledCupImage, true);
      Show(_outerFrameImage, true);
      break;
    case Scripts::LeagueIndicatorState::Passed:
      Show(_enabledCupImage, true);
      break;
  }
}

}  // namespace CpiTemplate::ZelkorFakeLeaderboard::UI

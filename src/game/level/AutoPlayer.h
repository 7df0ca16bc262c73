#pragma once
// Plays the level in front of it like the diving bot (LevelBot::DiverHolds):
// starts the run, holds from each launch while track lies ahead, lets a
// flight that would come down on a booster fly on, glides over gaps and the
// finish, and taps through hints. For demos, screenshots and soak runs of the
// real executable.

#include "engine/core/Component.h"

namespace CpiTemplate::Game::Scripts {

class AutoPlayer : public engine::Component {
 protected:
  void Update() override;

 private:
  void Press(bool down);
  bool _holding = false;
  int _tapFrames = 0;
};

}  // namespace CpiTemplate::Game::Scripts

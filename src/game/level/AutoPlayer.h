#pragma once
// Plays the level in front of it like the diving bot: starts the run, dives
// while the stack descends towards track, glides otherwise, and taps through
// hints. For demos, screenshots and soak runs of the real executable.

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

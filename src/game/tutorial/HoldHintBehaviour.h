#pragma once
// The hold hint of a player's first level: once the stack has come down from
// its first flight, the next time it flies past the top of its arc over a
// downhill the game freezes and the hold hint reads "HOLD TO DIVE". The
// player's first touch ends it and time runs again, with the finger down, so
// the stack dives at once. Shown once a level, only before the first level is
// completed.

#include <string>

#include "engine/core/Component.h"

namespace CpiTemplate::Game::Scripts {

class HoldHintBehaviour : public engine::Component {
 public:
  /// The hint's line of text.
  static constexpr const char* Text = "HOLD TO DIVE";

  /// True once the hint has been shown on this level.
  bool Shown() const { return _shown; }

 protected:
  void FixedUpdate() override;

 private:
  /// True when the track under the leading log falls away along its flight.
  static bool OverDownhill();

  bool _wasInAir = false;
  bool _landed = false;
  bool _shown = false;
};

}  // namespace CpiTemplate::Game::Scripts

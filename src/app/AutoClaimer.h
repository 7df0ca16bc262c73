#pragma once
// The autoplay player's hand on the game-over panel: once the claim button
// can be pressed, it taps the button's middle through the input system, as
// a finger would (press one frame, release the next).

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace CpiTemplate::Game::Scripts::UI {
class GameOverPanel;
}

namespace quendra::app {

class AutoClaimer : public engine::Component {
 public:
  /// The panel whose claim button is tapped.
  engine::Weak<CpiTemplate::Game::Scripts::UI::GameOverPanel> _panel;
  /// Frames the button waits, pressable, before the tap (a player's reaction).
  int _waitFrames = 20;

 protected:
  void Update() override;

 private:
  int _readyFrames = 0;
  bool _pressed = false;
};

}  // namespace quendra::app

#pragma once
// When the debug options panel opens or closes: a press of F12 or of the
// back-quote key, or a three-finger tap (the third finger touching down while
// two others are down; the next tap counts once every finger has lifted).

#include <vector>

namespace CpiTemplate::Game::Scripts {

class DebugPanelToggle {
 public:
  /// True when the key event (engine key code, pressed or released) toggles the panel.
  static bool IsToggleKey(int keyCode, bool down);
  /// Feeds a finger touching down (true) or lifting (false); true when it completes a three-finger tap.
  bool OnFinger(int fingerId, bool down);

 private:
  std::vector<int> _down;
  bool _armed = true;
};

}  // namespace CpiTemplate::Game::Scripts

/*
 * Turns raw key and finger events into toggle decisions, remembering which fingers are down
 * between calls.
 */
#include "game/debug/DebugPanelToggle.h"

#include <algorithm>

#include "engine/input/KeyCode.h"

namespace CpiTemplate::Game::Scripts {

bool DebugPanelToggle::IsToggleKey(int keyCode, bool down) {
  return down && (keyCode == static_cast<int>(engine::KeyCode::F12) ||
                  keyCode == static_cast<int>(engine::KeyCode::BackQuote));
}

bool DebugPanelToggle::OnFinger(int fingerId, bool down) {
  const auto it = std::find(_down.begin(), _down.end(), fingerId);
  if (!down) {
    if (it != _down.end()) _down.erase(it);
    if (_down.empty()) _armed = true;
    return false;
  }
  if (it == _down.end()) _down.push_back(fingerId);
  // Fingers 1, 2, 3 down give true at the third; lifting 3 and pressing again gives false, since
  // _armed returns only once the list is empty.
  if (_armed && _down.size() >= 3) {
    _armed = false;
    return true;
  }
  return false;
}

}  // namespace CpiTemplate::Game::Scripts

#pragma once
// The testers' debug options panel in the game's window (builds with
// QUENDRA_DEBUG_PANEL only; elsewhere this is an empty shell). Clearing the
// saved data from the panel also clears it once more at exit, after the
// quit handlers have written their last values, so the next start is fresh.

#include <memory>

namespace engine {
class Input;
class Renderer;
class WindowSystem;
class World;
}  // namespace engine

namespace quendra::app {

class AppDebugPanel {
 public:
  /// True when this build has the panel.
  static bool Available();
  /// Adds the overlay to world and the panel on it; openAtStart opens it at once.
  AppDebugPanel(engine::World& world, engine::WindowSystem& window, engine::Renderer& renderer, engine::Input& input,
                bool openAtStart);
  ~AppDebugPanel();
  AppDebugPanel(const AppDebugPanel&) = delete;
  AppDebugPanel& operator=(const AppDebugPanel&) = delete;

  /// True once the panel cleared the saved data: the host clears it again after its last save.
  bool ClearSavedDataAtExit() const { return _clearAtExit; }

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
  bool _clearAtExit = false;
};

}  // namespace quendra::app

#pragma once
// The debug options panel: DebugOptions drawn with Dear ImGui over the game.
//
// Every category of DebugOptions::Entries() is a collapsing header with its
// entries in sort order: read-only entries as labels, integer fields as
// number fields with steps, operations as buttons. F12, the back-quote key
// or a three-finger tap opens and closes it; the window's close box closes
// it. While it is open the game hears no live input (held buttons and
// fingers are released as it opens), and it hears it again once closed.

#include "engine/core/Event.h"
#include "game/debug/DebugOptions.h"
#include "game/debug/DebugPanelToggle.h"

namespace engine {
class DebugOverlay;
class Input;
class WindowSystem;
}  // namespace engine

namespace CpiTemplate::Game::Scripts {

class DebugOptionsPanel {
 public:
  /// Draws options on overlay; blocks input while open; listens to window for the toggles (window may be null).
  DebugOptionsPanel(DebugOptions& options, engine::DebugOverlay& overlay, engine::Input* input,
                    engine::WindowSystem* window);
  ~DebugOptionsPanel();
  DebugOptionsPanel(const DebugOptionsPanel&) = delete;
  DebugOptionsPanel& operator=(const DebugOptionsPanel&) = delete;

  /// Opens or closes the panel.
  void SetOpen(bool open);
  /// True while open.
  bool IsOpen() const { return _open; }
  /// The ImGui calls of one frame (the overlay runs them while the panel is open).
  void Draw();

 private:
  DebugOptions* _options;
  engine::DebugOverlay* _overlay;
  engine::Input* _input;
  engine::WindowSystem* _window;
  DebugPanelToggle _toggle;
  engine::EventToken _keyToken;
  engine::EventToken _touchToken;
  bool _open = false;
};

}  // namespace CpiTemplate::Game::Scripts

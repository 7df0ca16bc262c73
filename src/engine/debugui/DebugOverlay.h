#pragma once
// A Dear ImGui layer drawn over the game's frame, for testers' panels.
//
// The overlay owns the ImGui context. It hears the window's pointer, key
// and text events and hands them to ImGui; once per frame, while shown, it
// runs the content callback (which makes ImGui calls) after the game's late
// update, and the renderer draws the result over the UI before presenting,
// so screenshots include it. Without a renderer (headless) the content
// still runs each frame but nothing is drawn. One overlay per process; main
// thread only.

#include <functional>
#include <memory>

#include "engine/core/System.h"

namespace engine {

class Renderer;
class WindowSystem;

class DebugOverlay : public System {
 public:
  /// Hears window's input and draws through renderer (either may be null: nothing heard or drawn).
  DebugOverlay(WindowSystem* window, Renderer* renderer);
  ~DebugOverlay() override;
  DebugOverlay(const DebugOverlay&) = delete;
  DebugOverlay& operator=(const DebugOverlay&) = delete;

  /// The ImGui calls that build the overlay each frame while shown.
  void SetContent(std::function<void()> content) { _content = std::move(content); }
  /// Shows or hides the overlay.
  void SetShown(bool shown);
  /// True while shown.
  bool Shown() const { return _shown; }

  /// Builds this frame's overlay (after the components' late update).
  void OnLateUpdate() override;
  /// After the renderer, so it is torn down while the renderer and the window still exist.
  int Order() const override { return 1001; }

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
  std::function<void()> _content;
  bool _shown = false;
};

}  // namespace engine

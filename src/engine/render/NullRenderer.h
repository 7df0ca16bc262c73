#pragma once
// The headless renderer: the same components and the same frame order as the
// GL Renderer, with nothing drawn and no GL or SDL touched, so tests and the
// simulation run without a GPU or a display. Particle systems still simulate
// (in RenderScene); the UI provider is still asked for its draw data once per
// frame, and the counters report what a frame would have drawn. Main thread only.

#include <functional>

#include "engine/core/System.h"
#include "engine/render/RenderStats.h"
#include "engine/render/UiDrawData.h"

namespace engine {

class World;

class NullRenderer : public System {
 public:
  /// Draws nothing for world; adds its RenderScene when missing.
  explicit NullRenderer(World& world);

  /// Sets who hands over the UI of each frame (may return null).
  void SetUiDrawDataProvider(std::function<const UiDrawData*()> provider) { _uiProvider = std::move(provider); }
  /// Counts what the frame holds.
  void OnRender() override;
  /// After the other systems' OnRender, like the GL renderer.
  int Order() const override { return 1000; }
  /// Counters of the last frame (draw calls stay 0).
  const RenderStats& LastFrameStats() const { return _stats; }

 private:
  World* _world;
  std::function<const UiDrawData*()> _uiProvider;
  RenderStats _stats;
};

}  // namespace engine

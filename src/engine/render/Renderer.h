#pragma once
// The forward renderer (OpenGL 3.3 core) of a windowed World.
//
// Each frame, in OnRender: the main camera's view of the RenderScene — the
// gradient sky (or the camera's background colour), opaque meshes in
// instanced batches, blob shadows, transparent meshes back to front, particle
// systems (one draw each), then the UI draw data from the provider on top.
// Lit materials use Lambert shading from the main Light plus the ambient
// light; emission is added; distance fog blends towards the fog colour.
// Renderers that share a mesh and a shading state share one instanced draw,
// whatever their colours, so a chain of 200 logs costs one draw call.
//
// The frame is drawn at the window's render resolution into an offscreen
// target (multisampled when asked), which is then scaled into the window and
// presented; the target keeps the last frame for screenshots and ReadPixels.
// Construction compiles the shaders: check IsReady(). Main thread only, with
// the window's GL context current.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Result.h"
#include "engine/core/System.h"
#include "engine/render/RenderStats.h"
#include "engine/render/UiDrawData.h"

namespace engine {

class Window;
class World;

/// Settings of a Renderer.
struct RendererOptions {
  /// Multisample anti-aliasing samples per pixel (0 or 1: off; clamped to what the driver offers);
  /// -1 picks 4 on a GPU and none on a software rasteriser (Mesa's llvmpipe), where it costs the most.
  int msaaSamples = -1;
};

class Renderer : public System {
 public:
  /// Prepares GL resources for window's context; logs and leaves IsReady() false on failure.
  Renderer(World& world, Window& window, RendererOptions options = {});
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  /// True when the shaders compiled and the frame target exists.
  bool IsReady() const;
  /// Sets who hands over the UI of each frame (called once per frame during OnRender; may return null).
  void SetUiDrawDataProvider(std::function<const UiDrawData*()> provider);

  /// Sets what draws over the UI before the frame is presented (a debug overlay), with the frame target bound;
  /// null removes it. The drawer must leave the GL state as it found it.
  void SetOverlayDrawer(std::function<void()> drawer);

  /// Renders and presents a frame.
  void OnRender() override;
  /// After the other systems' OnRender, so the UI has built its draw data.
  int Order() const override { return 1000; }

  /// Renders and presents one frame now (what OnRender does).
  void RenderFrame();
  /// Counters of the last frame.
  const RenderStats& LastFrameStats() const;
  /// GPU objects held now (dead meshes' and UI textures' copies are freed after each frame).
  RenderResources LiveResources() const;
  /// Resolution frames are drawn at, in pixels.
  glm::ivec2 RenderSize() const;

  /// Writes the last presented frame as a PNG (rows top-down, RGB); fails before the first frame.
  Result<void> CaptureScreenshot(const std::filesystem::path& path) const;
  /// Test hook: RGBA8 pixels of the last frame (x, y from the bottom-left), rows bottom-up; empty outside the frame.
  std::vector<std::uint8_t> ReadPixels(int x, int y, int width, int height) const;
  /// Test hook: one pixel of the last frame as RGBA 0…255; zero outside the frame.
  glm::u8vec4 ReadPixel(int x, int y) const;
  /// Waits until the GPU has finished every command issued (benchmarks keep the driver's work out of timings).
  void WaitForGpu() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace engine

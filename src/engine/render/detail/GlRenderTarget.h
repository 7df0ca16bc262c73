#pragma once
// The frame the renderer draws into: colour and depth at the render
// resolution, optionally multisampled and then resolved into a plain colour
// buffer. The resolved buffer keeps the last frame for screenshots and tests.

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace engine::detail {

class GlRenderTarget {
 public:
  GlRenderTarget() = default;
  ~GlRenderTarget();
  GlRenderTarget(const GlRenderTarget&) = delete;
  GlRenderTarget& operator=(const GlRenderTarget&) = delete;

  /// (Re)creates the buffers when size or samples changed; false (logged) when the driver refuses them.
  bool Ensure(glm::ivec2 size, int samples);
  /// Binds the buffer to draw into and sets the viewport.
  void BindForDrawing() const;
  /// Copies the multisampled frame into the resolved buffer (nothing to do without multisampling).
  void Resolve() const;
  /// Framebuffer holding the finished frame.
  GLuint ResolvedFramebuffer() const { return _resolvedFbo != 0 ? _resolvedFbo : _drawFbo; }
  /// Size in pixels.
  glm::ivec2 Size() const { return _size; }
  /// Samples per pixel actually used (0: none).
  int Samples() const { return _samples; }
  /// RGBA8 pixels of the finished frame, rows bottom-up; empty for a rectangle outside the frame.
  std::vector<std::uint8_t> Read(int x, int y, int width, int height) const;

 private:
  void Release();

  GLuint _drawFbo = 0;
  GLuint _resolvedFbo = 0;
  GLuint _color = 0;
  GLuint _depth = 0;
  GLuint _resolvedColor = 0;
  glm::ivec2 _size{0};
  int _samples = -1;
  GLint _maxSamples = -1;  // asked once: a query each frame would make a threaded driver wait
};

}  // namespace engine::detail

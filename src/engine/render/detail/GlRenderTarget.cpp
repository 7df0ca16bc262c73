/*
 * Owns the framebuffers and renderbuffers a frame is drawn into and read back from. Ensure has to
 * succeed first; then the frame runs BindForDrawing, the draws, Resolve, and after that Read or a
 * copy from ResolvedFramebuffer. Without multisampling the draw framebuffer is itself the finished
 * frame, so Resolve does nothing. A zero _drawFbo marks the target as not built, which is how
 * Ensure knows to build it.
 */
#include "engine/render/detail/GlRenderTarget.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine::detail {
namespace {

GLuint MakeRenderbuffer(GLenum format, glm::ivec2 size, int samples) {
  GLuint id = 0;
  glGenRenderbuffers(1, &id);
  glBindRenderbuffer(GL_RENDERBUFFER, id);
  if (samples > 0) {
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, size.x, size.y);
  } else {
    glRenderbufferStorage(GL_RENDERBUFFER, format, size.x, size.y);
  }
  return id;
}

bool Complete(const char* what) {
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status == GL_FRAMEBUFFER_COMPLETE) return true;
  Log::Error(fmt::format("Renderer: the {0} framebuffer is incomplete (status 0x{1:x})", what, status));
  return false;
}

}  // namespace

GlRenderTarget::~GlRenderTarget() { Release(); }

// Zeroing the names lets this run again without harm, and makes the next Ensure rebuild even for
// an unchanged size and sample count.
void GlRenderTarget::Release() {
  if (_drawFbo != 0) glDeleteFramebuffers(1, &_drawFbo);
  if (_resolvedFbo != 0) glDeleteFramebuffers(1, &_resolvedFbo);
  const GLuint buffers[] = {_color, _depth, _resolvedColor};
  for (GLuint b : buffers) {
    if (b != 0) glDeleteRenderbuffers(1, &b);
  }
  _drawFbo = _resolvedFbo = _color = _depth = _resolvedColor = 0;
}

bool GlRenderTarget::Ensure(glm::ivec2 size, int samples) {
  size = glm::max(size, glm::ivec2(1));
  if (_maxSamples < 0) glGetIntegerv(GL_MAX_SAMPLES, &_maxSamples);
  // With a driver limit of 8, a request for 16 becomes 8, and the clamped number is what gets
  // compared with _samples, so repeating the request does not rebuild.
  samples = std::clamp(samples, 0, std::max(_maxSamples, 0));
  // One sample gains nothing over plain storage, so it skips the second framebuffer and the
  // resolve.
  if (samples == 1) samples = 0;
  if (_drawFbo != 0 && size == _size && samples == _samples) return true;
  Release();
  _size = size;
  _samples = samples;

  glGenFramebuffers(1, &_drawFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, _drawFbo);
  _color = MakeRenderbuffer(GL_RGBA8, size, samples);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _color);
  _depth = MakeRenderbuffer(GL_DEPTH_COMPONENT24, size, samples);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depth);
  bool ok = Complete("frame");
  if (ok && samples > 0) {
    glGenFramebuffers(1, &_resolvedFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, _resolvedFbo);
    _resolvedColor = MakeRenderbuffer(GL_RGBA8, size, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _resolvedColor);
    ok = Complete("resolve");
  }
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Drops a half-built target, leaving _drawFbo at 0 so that the next call tries again.
  if (!ok) Release();
  return ok;
}

void GlRenderTarget::BindForDrawing() const {
  glBindFramebuffer(GL_FRAMEBUFFER, _drawFbo);
  glViewport(0, 0, _size.x, _size.y);
}

void GlRenderTarget::Resolve() const {
  if (_resolvedFbo == 0) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, _drawFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _resolvedFbo);
  // A multisampled source needs equal rectangles on both sides. Depth is not copied, since the
  // resolved framebuffer has no depth buffer.
  glBlitFramebuffer(0, 0, _size.x, _size.y, 0, 0, _size.x, _size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

std::vector<std::uint8_t> GlRenderTarget::Read(int x, int y, int width, int height) const {
  if (_drawFbo == 0 || width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > _size.x || y + height > _size.y) {
    return {};
  }
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4U);
  // Readback is rare (screenshots, tests); wait for every queued draw, since llvmpipe was seen
  // returning a stale frame from a renderbuffer that had just been blitted to the window.
  glFinish();
  // glReadPixels cannot read a multisampled framebuffer, hence the resolved one.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, ResolvedFramebuffer());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  return pixels;
}

}  // namespace engine::detail

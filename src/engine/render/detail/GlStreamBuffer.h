#pragma once
// A vertex or index buffer the CPU refills every frame. It rotates through a
// few GL buffers, so the one written was last read frames ago: no driver has
// to wait for the GPU or allocate new storage for it. Each buffer grows to the
// largest upload it has taken and keeps that size.

#include <epoxy/gl.h>

#include <array>
#include <cstddef>

namespace engine::detail {

class GlStreamBuffer {
 public:
  /// GL buffers rotated through (frames a buffer waits before it is written again, plus one).
  static constexpr int kBuffers = 3;

  GlStreamBuffer() = default;
  ~GlStreamBuffer();
  GlStreamBuffer(const GlStreamBuffer&) = delete;
  GlStreamBuffer& operator=(const GlStreamBuffer&) = delete;

  /// Creates the GL buffers (with the context current).
  void Create();
  /// Moves on to the next buffer, binds it to target and writes bytes of data at its start; returns it.
  GLuint Upload(GLenum target, const void* data, std::size_t bytes);
  /// The buffer written last (the first one before any upload).
  GLuint Current() const { return _ids[static_cast<std::size_t>(_current)]; }

 private:
  std::array<GLuint, kBuffers> _ids{};
  std::array<std::size_t, kBuffers> _capacity{};
  int _current = kBuffers - 1;
};

}  // namespace engine::detail

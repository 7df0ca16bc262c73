#include "engine/render/detail/GlStreamBuffer.h"

#include <algorithm>

namespace engine::detail {

GlStreamBuffer::~GlStreamBuffer() {
  for (GLuint& id : _ids) {
    if (id != 0) glDeleteBuffers(1, &id);
    id = 0;
  }
}

void GlStreamBuffer::Create() {
  for (GLuint& id : _ids) {
    if (id == 0) glGenBuffers(1, &id);
  }
}

GLuint GlStreamBuffer::Upload(GLenum target, const void* data, std::size_t bytes) {
  _current = (_current + 1) % kBuffers;
  const auto slot = static_cast<std::size_t>(_current);
  glBindBuffer(target, _ids[slot]);
  if (bytes > _capacity[slot] || _capacity[slot] == 0) {
    // Half again, so a slowly growing upload (a burst of particles) does not reallocate every frame.
    _capacity[slot] = std::max(bytes + bytes / 2, std::size_t{4096});
    glBufferData(target, static_cast<GLsizeiptr>(_capacity[slot]), nullptr, GL_STREAM_DRAW);
  }
  if (bytes > 0) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
  return _ids[slot];
}

}  // namespace engine::detail

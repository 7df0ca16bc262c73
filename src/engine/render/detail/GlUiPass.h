#pragma once
// Draws a UiDrawData over the frame: straight-alpha blending, one draw per
// command, scissor for clip rectangles, and a texture cache keyed by the
// UiTexture's address and Version (a weak reference tells a new texture at
// a reused address from the old one; entries of dead textures are freed).

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <unordered_map>

#include <glm/glm.hpp>

#include "engine/render/UiDrawData.h"
#include "engine/render/detail/GlProgram.h"
#include "engine/render/detail/GlStreamBuffer.h"

namespace engine::detail {

class GlUiPass {
 public:
  GlUiPass() = default;
  ~GlUiPass();
  GlUiPass(const GlUiPass&) = delete;
  GlUiPass& operator=(const GlUiPass&) = delete;

  /// Builds the program and buffers; false (logged) on failure.
  bool Initialize();
  /// Draws data into the bound framebuffer of targetSize pixels; returns the number of draw calls.
  int Draw(const UiDrawData& data, glm::ivec2 targetSize);
  /// Frees the textures of UiTextures that no longer exist.
  void Collect();
  /// Number of textures held (the plain white one excluded).
  std::size_t TextureCount() const { return _textures.size(); }
  /// Bytes of the textures held (width × height × 4 each).
  std::int64_t TextureBytes() const { return _textureBytes; }

 private:
  struct CachedTexture {
    GLuint id = 0;
    std::uint64_t version = 0;
    std::weak_ptr<const UiTexture> source;
    std::int64_t bytes = 0;
    int width = 0;
    int height = 0;
  };
  GLuint TextureFor(const std::shared_ptr<const UiTexture>& texture, bool& alphaOnly);

  GlProgram _program;
  GLint _uScreenSize = -1;
  GLint _uAlphaOnly = -1;
  GLint _uTexture = -1;
  GLuint _vao = 0;
  GlStreamBuffer _vertices;
  GlStreamBuffer _indices;
  GLuint _white = 0;
  std::unordered_map<const UiTexture*, CachedTexture> _textures;
  std::int64_t _textureBytes = 0;
};

}  // namespace engine::detail

/*
 * Turns UI vertices, indices and draw commands into scissored, textured GL draws. Initialize has
 * to succeed before Draw. Draw uploads the geometry into this frame's stream buffers, sets the
 * blend state, then walks the commands in order, so later ones cover earlier ones. TextureFor
 * supplies each command's texture, uploading it when it is new or its Version changed. Collect
 * removes entries whose UiTexture has died and keeps the byte count in step.
 */
#include "engine/render/detail/GlUiPass.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/core/Log.h"
#include "engine/render/detail/GlShaders.h"

namespace engine::detail {
namespace {

const void* Offset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// The default minifying filter expects mipmaps; with just level 0 uploaded, the texture would be
// incomplete and could not be sampled properly.
void SetSampling() {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace

// The GL context must still be current here. The program and the stream buffers free themselves in
// their own destructors.
GlUiPass::~GlUiPass() {
  for (auto& [key, t] : _textures) glDeleteTextures(1, &t.id);
  if (_white != 0) glDeleteTextures(1, &_white);
  if (_vao != 0) glDeleteVertexArrays(1, &_vao);
}

bool GlUiPass::Initialize() {
  if (!_program.Build("UI", shaders::kUiVertex, shaders::kUiFragment)) return false;
  _uScreenSize = _program.Uniform("uScreenSize");
  _uAlphaOnly = _program.Uniform("uAlphaOnly");
  _uTexture = _program.Uniform("uTexture");

  glGenVertexArrays(1, &_vao);
  _vertices.Create();
  _indices.Create();
  glBindVertexArray(_vao);
  // The enabled flags stay in the vertex array, while the pointers are set in Draw because the
  // vertex buffer changes from frame to frame.
  for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
  glBindVertexArray(0);

  // Multiplying by white leaves the vertex colour as it is, so untextured commands can use the
  // same shader.
  const std::uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &_white);
  glBindTexture(GL_TEXTURE_2D, _white);
  SetSampling();
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glBindTexture(GL_TEXTURE_2D, 0);
  return true;
}

GLuint GlUiPass::TextureFor(const std::shared_ptr<const UiTexture>& texture, bool& alphaOnly) {
  alphaOnly = false;
  if (!texture || texture->Width <= 0 || texture->Height <= 0) return _white;
  const std::size_t expected = static_cast<std::size_t>(texture->Width) * static_cast<std::size_t>(texture->Height) * 4U;
  if (texture->Pixels.size() < expected) {
    Log::Warning(fmt::format("Renderer: a {0}x{1} UI texture holds {2} bytes instead of {3}; drawn white",
                             texture->Width, texture->Height, texture->Pixels.size(), expected));
    return _white;
  }
  alphaOnly = texture->AlphaOnly;
  CachedTexture& entry = _textures[texture.get()];
  // The weak reference must still lead to this very object: a new texture at a reused address
  // could carry the same Version as the old one.
  if (entry.id != 0 && entry.version == texture->Version && entry.source.lock() == texture) return entry.id;
  const bool fresh = entry.id == 0 || entry.source.lock() != texture;
  if (entry.id == 0) glGenTextures(1, &entry.id);
  glBindTexture(GL_TEXTURE_2D, entry.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const auto bytes = static_cast<std::int64_t>(expected);
  // Rows go up from the top, so texture row 0 is the image's top row and v = 0 samples it. A glyph atlas
  // that gained glyphs keeps its size: its pixels are replaced in the storage it has.
  if (!fresh && entry.width == texture->Width && entry.height == texture->Height) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture->Width, texture->Height, GL_RGBA, GL_UNSIGNED_BYTE,
                    texture->Pixels.data());
  } else {
    SetSampling();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->Width, texture->Height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texture->Pixels.data());
    // Adds the difference, so a replaced image is not counted twice: going from 64x64 to 128x64
    // adds 32768 - 16384 = 16384 bytes.
    _textureBytes += bytes - entry.bytes;
    entry.bytes = bytes;
    entry.width = texture->Width;
    entry.height = texture->Height;
  }
  entry.version = texture->Version;
  entry.source = texture;
  return entry.id;
}

void GlUiPass::Collect() {
  for (auto it = _textures.begin(); it != _textures.end();) {
    if (it->second.source.expired()) {
      _textureBytes -= it->second.bytes;
      glDeleteTextures(1, &it->second.id);
      it = _textures.erase(it);
    } else {
      ++it;
    }
  }
}

int GlUiPass::Draw(const UiDrawData& data, glm::ivec2 targetSize) {
  if (data.Commands.empty() || data.Vertices.empty() || data.Indices.empty()) return 0;
  // Vertices and clip rectangles are in layout units, the scissor in target pixels. A 1920x1080
  // layout on a 960x540 target gives toTarget = 0.5; a missing layout size falls back to the
  // target's.
  const glm::vec2 layout(data.ScreenWidth > 0 ? static_cast<float>(data.ScreenWidth) : static_cast<float>(targetSize.x),
                         data.ScreenHeight > 0 ? static_cast<float>(data.ScreenHeight) : static_cast<float>(targetSize.y));
  const glm::vec2 toTarget = glm::vec2(targetSize) / layout;

  _program.Use();
  glUniform2f(_uScreenSize, layout.x, layout.y);
  glUniform1i(_uTexture, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(_vao);
  // This frame's buffers: the vertex attributes point into the one written, the array keeps the index one.
  _vertices.Upload(GL_ARRAY_BUFFER, data.Vertices.data(), data.Vertices.size() * sizeof(UiVertex));
  constexpr auto stride = static_cast<GLsizei>(sizeof(UiVertex));
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(UiVertex, Position)));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(UiVertex, Uv)));
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(UiVertex, Color)));
  // The index buffer binding is recorded in the bound vertex array, so _vao has to be bound before
  // this upload.
  _indices.Upload(GL_ELEMENT_ARRAY_BUFFER, data.Indices.data(), data.Indices.size() * sizeof(std::uint32_t));

  // These depth, culling and blend settings stay in force after Draw returns, so a pass that
  // follows has to set its own.
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Straight alpha: colour blends by source alpha, the stored alpha accumulates coverage.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_SCISSOR_TEST);

  int draws = 0;
  const auto indexCount = static_cast<std::uint32_t>(data.Indices.size());
  for (const UiDrawCommand& cmd : data.Commands) {
    if (cmd.IndexCount == 0 || cmd.FirstIndex >= indexCount) continue;
    // Cuts a command that runs past the end of the index list, so the GPU does not read beyond the
    // uploaded indices.
    const std::uint32_t count = std::min(cmd.IndexCount, indexCount - cmd.FirstIndex);
    // A negative clip width means no clipping.
    if (cmd.ClipRect.z < 0.0F) {
      glScissor(0, 0, targetSize.x, targetSize.y);
    } else {
      // Rounds outwards so that partly covered pixels are kept: x = 10 and width 5 at scale 0.5
      // span 5 to 7.5, giving a scissor from 5 to 8.
      const float x0 = std::floor(cmd.ClipRect.x * toTarget.x);
      const float y0 = std::floor(cmd.ClipRect.y * toTarget.y);
      const float x1 = std::ceil((cmd.ClipRect.x + cmd.ClipRect.z) * toTarget.x);
      const float y1 = std::ceil((cmd.ClipRect.y + cmd.ClipRect.w) * toTarget.y);
      // An empty rectangle shows nothing, and a negative size would be a GL error.
      if (x1 <= x0 || y1 <= y0) continue;
      glScissor(static_cast<GLint>(x0), static_cast<GLint>(y0), static_cast<GLsizei>(x1 - x0),
                static_cast<GLsizei>(y1 - y0));
    }
    bool alphaOnly = false;
    glBindTexture(GL_TEXTURE_2D, TextureFor(cmd.Texture, alphaOnly));
    glUniform1i(_uAlphaOnly, alphaOnly ? 1 : 0);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                   Offset(static_cast<std::size_t>(cmd.FirstIndex) * sizeof(std::uint32_t)));
    ++draws;
  }
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  return draws;
}

}  // namespace engine::detail

#pragma once
// What the UI toolkit hands the renderer each frame: one triangle list in
// screen pixels (origin bottom-left, y up, like pointer positions), split into
// commands that share a texture and a clip rectangle, in drawing order.
// Textures are CPU-side RGBA8 images; the renderer uploads a texture again
// whenever its Version changes. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

/// An RGBA8 image owned by the UI toolkit (glyph atlas, procedural sprite).
struct UiTexture {
  int Width = 0;
  int Height = 0;
  /// Width × Height × 4 bytes, rows from the top.
  std::vector<std::uint8_t> Pixels;
  /// Bumped whenever Pixels change.
  std::uint64_t Version = 1;
  /// True when the image holds only coverage in its alpha channel (glyphs): colour comes from the vertex.
  bool AlphaOnly = false;
};

/// One vertex of the UI mesh.
struct UiVertex {
  /// Screen pixels, origin bottom-left.
  glm::vec2 Position{0.0F};
  /// Texture coordinates 0…1, v = 0 at the top row of the texture.
  glm::vec2 Uv{0.0F};
  /// Straight (not premultiplied) RGBA 0…1.
  glm::vec4 Color{1.0F};
};

/// A run of indices drawn with one texture and clip rectangle.
struct UiDrawCommand {
  /// Texture to sample; null draws with plain white.
  std::shared_ptr<const UiTexture> Texture;
  std::uint32_t FirstIndex = 0;
  std::uint32_t IndexCount = 0;
  /// Clip rectangle in screen pixels (x, y of the bottom-left corner, width, height); width < 0 means none.
  glm::vec4 ClipRect{0.0F, 0.0F, -1.0F, -1.0F};
};

/// The whole UI of one frame.
struct UiDrawData {
  std::vector<UiVertex> Vertices;
  std::vector<std::uint32_t> Indices;
  std::vector<UiDrawCommand> Commands;
  /// Screen size the data was laid out for, in pixels.
  int ScreenWidth = 0;
  int ScreenHeight = 0;

  /// Empties the lists, keeping their memory.
  void Clear() {
    Vertices.clear();
    Indices.clear();
    Commands.clear();
  }
};

}  // namespace engine

#pragma once
// A UI texture that many small pictures share (glyphs, procedural sprites),
// filled by a shelf packer. When a picture does not fit, the texture grows
// (height first, then width) up to a maximum size; pictures keep their pixel
// positions when it grows, so only texture coordinates change, and users
// compute those from the texture's current size when they draw.

#include <cstdint>
#include <glm/vec2.hpp>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/render/UiDrawData.h"

namespace engine::detail {

class TextureAtlas {
 public:
  /// An atlas of width × height pixels that may grow to maxSize; padding pixels separate the pictures.
  TextureAtlas(int width, int height, int maxSize, int padding, bool alphaOnly);

  /// The texture (shared with draw commands).
  const std::shared_ptr<UiTexture>& Texture() const { return _texture; }
  /// Reserves a width × height area; returns its top-left pixel, or none when the atlas is full at its largest.
  std::optional<glm::ivec2> Reserve(int width, int height);
  /// Copies straight RGBA pixels (rows from the top) to the area at position; the padding repeats the edge pixels.
  void WriteRgba(glm::ivec2 position, int width, int height, std::span<const std::uint8_t> rgba);
  /// Writes coverage as white with that alpha (glyphs); pitch is the byte distance between source rows.
  void WriteCoverage(glm::ivec2 position, int width, int height, const std::uint8_t* coverage, int pitch);
  /// Forgets every picture and clears the pixels (the size stays).
  void Clear();

 private:
  struct Shelf {
    int y = 0;
    int height = 0;
    int nextX = 0;
  };
  bool Grow();
  std::uint8_t* PixelAt(int x, int y) {
    return _texture->Pixels.data() +
           (static_cast<std::size_t>(y) * static_cast<std::size_t>(_texture->Width) + static_cast<std::size_t>(x)) * 4U;
  }

  std::shared_ptr<UiTexture> _texture;
  std::vector<Shelf> _shelves;
  int _nextShelfY = 0;
  int _maxSize;
  int _padding;
};

}  // namespace engine::detail

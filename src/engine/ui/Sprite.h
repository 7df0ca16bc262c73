#pragma once
// A picture for images: an area of a UI texture plus the borders that
// stay unscaled when the image is drawn sliced (9-slice). Sprites are shared
// and immutable once made; the texture they point into may grow (an atlas),
// so texture coordinates are computed from its current size when drawn.

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>

#include "engine/render/UiDrawData.h"

namespace engine {

struct Sprite {
  /// Name for logs and look-ups.
  std::string Name;
  /// The texture the picture lives in.
  std::shared_ptr<const UiTexture> Texture;
  /// Area of the texture in pixels: left, top, width, height (rows counted from the top).
  glm::vec4 PixelRect{0.0F};
  /// Sliced borders in pixels: left, bottom, right, top.
  glm::vec4 Border{0.0F};

  /// Width and height in pixels.
  glm::vec2 Size() const { return {PixelRect.z, PixelRect.w}; }
  /// True when any border is set.
  bool HasBorder() const { return Border.x > 0.0F || Border.y > 0.0F || Border.z > 0.0F || Border.w > 0.0F; }
  /// Texture coordinates of the area's bottom-left corner (u, v with v = 0 at the top row).
  glm::vec2 UvBottomLeft() const {
    return Texture ? glm::vec2(PixelRect.x / TextureWidth(), (PixelRect.y + PixelRect.w) / TextureHeight())
                   : glm::vec2(0.0F, 1.0F);
  }
  /// Texture coordinates of the area's top-right corner.
  glm::vec2 UvTopRight() const {
    return Texture ? glm::vec2((PixelRect.x + PixelRect.z) / TextureWidth(), PixelRect.y / TextureHeight())
                   : glm::vec2(1.0F, 0.0F);
  }

 private:
  float TextureWidth() const { return static_cast<float>(Texture->Width > 0 ? Texture->Width : 1); }
  float TextureHeight() const { return static_cast<float>(Texture->Height > 0 ? Texture->Height : 1); }
};

}  // namespace engine

#pragma once
// A small software painter for the screens' drawn pictures (flags, icons):
// shapes are distance functions in pixel units (x right, y down, pixel
// centres at .5), filled with one pixel of antialiasing over what is already
// painted (straight alpha). The result goes into the UI's sprite library.

#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Sprite.h"

namespace engine {
class SpriteLibrary;
}

namespace Game::ZelkorTemplates::UI::Common::Scripts {

class PixelPainter {
 public:
  PixelPainter(int width, int height);

  int Width() const { return _width; }
  int Height() const { return _height; }

  /// Paints color where sdf(p) < 0, antialiased over one pixel.
  void Fill(const std::function<float(glm::vec2)>& sdf, glm::vec4 color);
  /// An axis-aligned box from (x0, y0) to (x1, y1), in pixels.
  void Box(float x0, float y0, float x1, float y1, glm::vec4 color);
  /// The whole picture.
  void Clear(glm::vec4 color) { Box(-1.0F, -1.0F, static_cast<float>(_width) + 1.0F, static_cast<float>(_height) + 1.0F, color); }
  void Disc(glm::vec2 centre, float radius, glm::vec4 color);
  /// A band of the given half width along the line through a and b.
  void Band(glm::vec2 a, glm::vec2 b, float halfWidth, glm::vec4 color);
  /// The pixels as 8-bit straight RGBA, rows from the top.
  std::vector<std::uint8_t> Rgba8() const;

  /// The library's sprite of this name, painted by paint on first use; a named placeholder without
  /// pixels when there is no library (headless runs).
  static std::shared_ptr<const engine::Sprite> Sprite(engine::SpriteLibrary* library, const std::string& name,
                                                      int width, int height,
                                                      const std::function<void(PixelPainter&)>& paint);

 private:
  int _width;
  int _height;
  std::vector<glm::vec4> _pixels;
};

}  // namespace Game::ZelkorTemplates::UI::Common::Scripts

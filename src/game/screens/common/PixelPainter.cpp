/*
 * Paints anti-aliased shapes into a float RGBA buffer and turns the result into a named sprite.
 * Box, Disc and Band each hand Fill a signed distance in pixels, negative inside, and Fill blends
 * the colour over what is there, so later shapes cover earlier ones.
 */
#include "game/screens/common/PixelPainter.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "engine/ui/SpriteLibrary.h"

namespace Game::ZelkorTemplates::UI::Common::Scripts {

PixelPainter::PixelPainter(int width, int height)
    : _width(width), _height(height), _pixels(static_cast<std::size_t>(width * height), glm::vec4(0.0F)) {}

void PixelPainter::Fill(const std::function<float(glm::vec2)>& sdf, glm::vec4 color) {
  for (int y = 0; y < _height; ++y) {
    for (int x = 0; x < _width; ++x) {
      const float d = sdf(glm::vec2(static_cast<float>(x) + 0.5F, static_cast<float>(y) + 0.5F));
      // Measured from the pixel's centre, d = -0.5 gives full cover, 0 gives half and 0.5 none,
      // which leaves a soft edge one pixel wide.
      const float coverage = std::clamp(0.5F - d, 0.0F, 1.0F);
      if (coverage <= 0.0F) continue;
      glm::vec4& dst = _pixels[static_cast<std::size_t>(y * _width + x)];
      const float a = color.a * coverage;
      const float outA = a + dst.a * (1.0F - a);
      if (outA <= 0.0F) continue;
      // Colours are stored unmultiplied, hence the division: white at alpha 0.5 over opaque black
      // gives alpha 1 and grey 0.5.
      const glm::vec3 rgb = (glm::vec3(color) * a + glm::vec3(dst) * dst.a * (1.0F - a)) / outA;
      dst = glm::vec4(rgb, outA);
    }
  }
}

void PixelPainter::Box(float x0, float y0, float x1, float y1, glm::vec4 color) {
  Fill([=](glm::vec2 p) { return std::max({x0 - p.x, p.x - x1, y0 - p.y, p.y - y1}); }, color);
}

void PixelPainter::Disc(glm::vec2 centre, float radius, glm::vec4 color) {
  Fill([=](glm::vec2 p) { return glm::length(p - centre) - radius; }, color);
}

void PixelPainter::Band(glm::vec2 a, glm::vec2 b, float halfWidth, glm::vec4 color) {
  // The normal is the direction from a to b turned a quarter, so a and b must differ. Distance is
  // taken to the endless line, and the band runs past both points.
  const glm::vec2 n = glm::normalize(glm::vec2(b.y - a.y, a.x - b.x));
  Fill([=](glm::vec2 p) { return std::abs(glm::dot(p - a, n)) - halfWidth; }, color);
}

std::vector<std::uint8_t> PixelPainter::Rgba8() const {
  std::vector<std::uint8_t> out(_pixels.size() * 4U);
  for (std::size_t i = 0; i < _pixels.size(); ++i) {
    for (int c = 0; c < 4; ++c) {
      // Rounded, not cut: 0.5 becomes 127.5 and is stored as 128.
      out[i * 4U + static_cast<std::size_t>(c)] =
          static_cast<std::uint8_t>(std::lround(std::clamp(_pixels[i][c], 0.0F, 1.0F) * 255.0F));
    }
  }
  return out;
}

std::shared_ptr<const engine::Sprite> PixelPainter::Sprite(engine::SpriteLibrary* library, const std::string& name,
                                                           int width, int height,
                                                           const std::function<void(PixelPainter&)>& paint) {
  if (library == nullptr) {
    auto placeholder = std::make_shared<engine::Sprite>();
    placeholder->Name = name;
    return placeholder;
  }
  // An existing name wins without calling paint or comparing sizes, so a different picture needs a
  // different name.
  if (auto existing = library->Find(name)) return existing;
  PixelPainter painter(width, height);
  paint(painter);
  const auto pixels = painter.Rgba8();
  return library->Add(name, width, height, pixels);
}

}  // namespace Game::ZelkorTemplates::UI::Common::Scripts

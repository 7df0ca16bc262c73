#pragma once
// A tiny software painter for the procedural sprites: shapes are signed
// distance functions in pixel coordinates (x right, y down, pixel centres at
// .5), filled with one pixel of antialiasing and composited over what is
// already there (straight alpha).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <vector>

namespace engine::detail {

/// Distance to a disc.
inline float SdCircle(glm::vec2 p, glm::vec2 centre, float radius) { return glm::length(p - centre) - radius; }

/// Distance to a box with rounded corners (halfSize includes the rounding).
inline float SdRoundedBox(glm::vec2 p, glm::vec2 centre, glm::vec2 halfSize, float radius) {
  const glm::vec2 q = glm::abs(p - centre) - halfSize + glm::vec2(radius);
  return glm::length(glm::max(q, glm::vec2(0.0F))) + std::min(std::max(q.x, q.y), 0.0F) - radius;
}

/// Distance to a thick segment with round ends.
inline float SdCapsule(glm::vec2 p, glm::vec2 a, glm::vec2 b, float radius) {
  const glm::vec2 pa = p - a;
  const glm::vec2 ba = b - a;
  const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0F, 1.0F);
  return glm::length(pa - ba * h) - radius;
}

/// Distance to a half ring (a smile when lower, a frown when not) with round ends.
inline float SdHalfArc(glm::vec2 p, glm::vec2 centre, float radius, float thickness, bool lower) {
  const bool inside = lower ? p.y >= centre.y : p.y <= centre.y;
  if (inside) return std::abs(glm::length(p - centre) - radius) - thickness;
  const float left = glm::length(p - (centre - glm::vec2(radius, 0.0F)));
  const float right = glm::length(p - (centre + glm::vec2(radius, 0.0F)));
  return std::min(left, right) - thickness;
}

class SpritePainter {
 public:
  SpritePainter(int width, int height)
      : _width(width), _height(height), _pixels(static_cast<std::size_t>(width * height), glm::vec4(0.0F)) {}

  /// Paints color (straight RGBA) where sdf < 0, antialiased over one pixel.
  template <class Sdf>
  void Fill(Sdf&& sdf, glm::vec4 color) {
    for (int y = 0; y < _height; ++y) {
      for (int x = 0; x < _width; ++x) {
        const float d = sdf(glm::vec2(static_cast<float>(x) + 0.5F, static_cast<float>(y) + 0.5F));
        const float coverage = std::clamp(0.5F - d, 0.0F, 1.0F);
        if (coverage <= 0.0F) continue;
        Blend(_pixels[static_cast<std::size_t>(y * _width + x)], glm::vec4(glm::vec3(color), color.a * coverage));
      }
    }
  }

  /// Paints an outline of the given width around the shape, then the shape itself.
  template <class Sdf>
  void FillOutlined(Sdf&& sdf, glm::vec4 fill, glm::vec4 outline, float outlineWidth) {
    Fill([&](glm::vec2 p) { return sdf(p) - outlineWidth; }, outline);
    Fill(sdf, fill);
  }

  /// The pixels as 8-bit straight RGBA, rows from the top.
  std::vector<std::uint8_t> ToRgba8() const {
    std::vector<std::uint8_t> out(_pixels.size() * 4U);
    for (std::size_t i = 0; i < _pixels.size(); ++i) {
      for (std::size_t c = 0; c < 4; ++c) {
        out[i * 4 + c] =
            static_cast<std::uint8_t>(std::lround(std::clamp(_pixels[i][static_cast<int>(c)], 0.0F, 1.0F) * 255.0F));
      }
    }
    return out;
  }

 private:
  static void Blend(glm::vec4& dst, glm::vec4 src) {
    const float a = src.a + dst.a * (1.0F - src.a);
    if (a <= 0.0F) return;
    const glm::vec3 rgb = (glm::vec3(src) * src.a + glm::vec3(dst) * dst.a * (1.0F - src.a)) / a;
    dst = glm::vec4(rgb, a);
  }

  int _width;
  int _height;
  std::vector<glm::vec4> _pixels;
};

}  // namespace engine::detail

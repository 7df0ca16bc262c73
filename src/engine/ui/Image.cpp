/*
 * Turns an image's settings into coloured, textured triangles. PopulateMesh works out the colour
 * and sprite, sets the builder's texture, then hands over to one routine per image type, which
 * adds quads or, for a radial fill, one polygon. Positions are in the element's local space with y
 * up, while v runs down the texture, so each routine pairs the rect's bottom edge with the larger
 * v.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiMeshBuilder.h"

namespace engine {
namespace {

struct UvBox {
  glm::vec2 bottomLeft{0.0F, 1.0F};
  glm::vec2 topRight{1.0F, 0.0F};
};

UvBox UvOf(const Sprite* sprite) {
  if (sprite == nullptr || !sprite->Texture) return {};
  return {sprite->UvBottomLeft(), sprite->UvTopRight()};
}

glm::vec2 Lerp(glm::vec2 a, glm::vec2 b, glm::vec2 t) { return a + (b - a) * t; }

// A point on the border of the square [-1, 1]² in the direction angle (radians).
glm::vec2 SquareBoundary(float angle) {
  // Dividing by the larger component pushes the point out to the square: 30 degrees gives (0.87,
  // 0.5), which becomes (1, 0.58).
  const glm::vec2 d(std::cos(angle), std::sin(angle));
  return d / std::max(std::abs(d.x), std::abs(d.y));
}

}  // namespace

void Image::SetFillAmount(float amount) { _fillAmount = std::clamp(amount, 0.0F, 1.0F); }

void Image::SetPixelsPerUnitMultiplier(float multiplier) {
  // The border is divided by this value, so zero must not get in; NaN fails the test too.
  if (multiplier > 0.0F) _pixelsPerUnitMultiplier = multiplier;
}

void Image::SetNativeSize() {
  if (_sprite) GetRectTransform().SetSizeDelta(_sprite->Size());
}

Rect Image::DrawRect(const Sprite* sprite, const Rect& rect) const {
  // These guards also keep both divisions below from having a zero divisor.
  if (!_preserveAspect || sprite == nullptr || sprite->PixelRect.w <= 0.0F || rect.Height <= 0.0F) return rect;
  const float spriteAspect = sprite->PixelRect.z / sprite->PixelRect.w;
  const float rectAspect = rect.Width / rect.Height;
  Rect r = rect;
  const glm::vec2 pivot = GetRectTransform().Pivot();
  // Shrink the long side and keep the pivot where it was, as a fraction of the rect.
  if (rectAspect > spriteAspect) {
    // A square sprite in a 200 by 100 rect at X = -100 with pivot 0.5 gets width 100 and X = -50.
    r.Width = rect.Height * spriteAspect;
    r.X += (rect.Width - r.Width) * pivot.x;
  } else {
    r.Height = rect.Width / spriteAspect;
    r.Y += (rect.Height - r.Height) * pivot.y;
  }
  return r;
}

void Image::PopulateMesh(UiMeshBuilder& mesh, const GraphicDrawContext& context) {
  const glm::vec4 color = DrawColor(context);
  // A fully transparent image adds no geometry and leaves the builder's texture alone.
  if (color.a <= 0.0F) return;
  const Sprite* sprite = _sprite ? _sprite.get() : context.WhiteSprite;
  mesh.SetTexture(sprite != nullptr ? sprite->Texture : nullptr);
  switch (_type) {
    case ImageType::Simple:
      PopulateSimple(mesh, sprite, DrawRect(_sprite.get(), context.LocalRect), color);
      break;
    case ImageType::Sliced:
      if (_sprite && _sprite->HasBorder()) {
        PopulateSliced(mesh, *_sprite, context.LocalRect, color);
      } else {
        PopulateSimple(mesh, sprite, context.LocalRect, color);
      }
      break;
    case ImageType::Filled:
      PopulateFilled(mesh, sprite, DrawRect(_sprite.get(), context.LocalRect), color);
      break;
  }
}

void Image::PopulateSimple(UiMeshBuilder& mesh, const Sprite* sprite, const Rect& rect, glm::vec4 color) const {
  const UvBox uv = UvOf(sprite);
  mesh.AddQuad(rect.Min(), rect.Max(), uv.bottomLeft, uv.topRight, color);
}

void Image::PopulateSliced(UiMeshBuilder& mesh, const Sprite& sprite, const Rect& rect, glm::vec4 color) const {
  const UvBox uv = UvOf(&sprite);
  // The multiplier scales only the drawn border; the texture coordinates below use the unscaled
  // border, so the same texels fill a smaller or larger corner.
  glm::vec4 border = sprite.Border / _pixelsPerUnitMultiplier;  // left, bottom, right, top in local units
  // A rect smaller than its borders shrinks the borders in proportion, as corners must not overlap.
  if (const float w = border.x + border.z; w > rect.Width && w > 0.0F) {
    // Borders of 30 and 10 in a rect 20 wide become 15 and 5; the middle column then has no width
    // and is skipped below.
    border.x *= rect.Width / w;
    border.z *= rect.Width / w;
  }
  if (const float h = border.y + border.w; h > rect.Height && h > 0.0F) {
    border.y *= rect.Height / h;
    border.w *= rect.Height / h;
  }
  const glm::vec2 texSize =
      sprite.Texture ? glm::vec2(static_cast<float>(sprite.Texture->Width), static_cast<float>(sprite.Texture->Height))
                     : sprite.Size();
  // Four edges per axis bound a 3 by 3 grid; us and vs hold the texture coordinates of the same
  // edges, so one index serves both.
  const std::array<float, 4> xs{rect.X, rect.X + border.x, rect.X + rect.Width - border.z, rect.X + rect.Width};
  const std::array<float, 4> ys{rect.Y, rect.Y + border.y, rect.Y + rect.Height - border.w, rect.Y + rect.Height};
  // v runs downwards in the texture: the bottom border is above the bottom edge's v.
  const std::array<float, 4> us{uv.bottomLeft.x, uv.bottomLeft.x + sprite.Border.x / texSize.x,
                                uv.topRight.x - sprite.Border.z / texSize.x, uv.topRight.x};
  const std::array<float, 4> vs{uv.bottomLeft.y, uv.bottomLeft.y - sprite.Border.y / texSize.y,
                                uv.topRight.y + sprite.Border.w / texSize.y, uv.topRight.y};
  for (std::size_t j = 0; j < 3; ++j) {
    for (std::size_t i = 0; i < 3; ++i) {
      if (i == 1 && j == 1 && !_fillCenter) continue;
      if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
      mesh.AddQuad({xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]}, color);
    }
  }
}

void Image::PopulateFilled(UiMeshBuilder& mesh, const Sprite* sprite, const Rect& rect, glm::vec4 color) const {
  if (_fillAmount <= 0.0F) return;
  const UvBox uv = UvOf(sprite);
  const float f = _fillAmount;
  if (_fillMethod == ImageFillMethod::Horizontal || _fillMethod == ImageFillMethod::Vertical) {
    const int axis = _fillMethod == ImageFillMethod::Horizontal ? 0 : 1;
    // For these two methods any origin other than 1 fills from the left or bottom.
    const bool fromFar = _fillOrigin == 1;  // Right or Top
    glm::vec2 lo = rect.Min();
    glm::vec2 hi = rect.Max();
    glm::vec2 uvLo = uv.bottomLeft;
    glm::vec2 uvHi = uv.topRight;
    if (fromFar) {
      // Position and texture coordinate are cut by the same fraction, so the picture is revealed
      // rather than squeezed. With f = 0.25, a rect from 0 to 100 filled from the right starts at
      // 75, and u from 0 to 1 starts at 0.75.
      lo[axis] = hi[axis] - (hi[axis] - lo[axis]) * f;
      uvLo[axis] = uvHi[axis] - (uvHi[axis] - uvLo[axis]) * f;
    } else {
      hi[axis] = lo[axis] + (hi[axis] - lo[axis]) * f;
      uvHi[axis] = uvLo[axis] + (uvHi[axis] - uvLo[axis]) * f;
    }
    mesh.AddQuad(lo, hi, uvLo, uvHi, color);
    return;
  }

  // Radial: a fan from the centre through the sweep, in the rect's normalised square so
  // that a non-square rect fills in proportion.
  constexpr float kPi = std::numbers::pi_v<float>;
  const std::array<float, 4> startAngles{-0.5F * kPi, 0.0F, 0.5F * kPi, kPi};  // Bottom, Right, Top, Left
  // The clamp keeps the index valid, as SetFillOrigin accepts any int.
  const float start = startAngles[static_cast<std::size_t>(std::clamp(_fillOrigin, 0, 3))];
  const float direction = _fillClockwise ? -1.0F : 1.0F;
  const float sweep = f * 2.0F * kPi;
  const glm::vec2 centre = rect.Center();
  const glm::vec2 half = rect.Size() * 0.5F;
  // Maps a point of the square [-1, 1]² to the rect and the sprite together: (-1, -1) is the
  // bottom-left of both.
  auto vertexAt = [&](glm::vec2 unit) {
    const glm::vec2 t = (unit + glm::vec2(1.0F)) * 0.5F;
    return UiVertex{centre + unit * half, Lerp(uv.bottomLeft, uv.topRight, t), color};
  };

  // Room for the worst case: centre, start, four corners and end.
  std::array<UiVertex, 7> outline{};
  std::size_t n = 0;
  outline[n++] = vertexAt(glm::vec2(0.0F));
  outline[n++] = vertexAt(SquareBoundary(start));
  // Corners passed by the sweep, in sweep order.
  std::array<float, 4> passed{};
  std::size_t passedCount = 0;
  for (int k = 0; k < 4; ++k) {
    const float corner = 0.25F * kPi + static_cast<float>(k) * 0.5F * kPi;
    // Angle from the start to the corner, measured in the sweep direction. fmod keeps the sign of
    // its input, hence the added turn. From the bottom going clockwise, the corners at 45, 135,
    // 225 and 315 degrees lie 225, 135, 45 and 315 along, so they need sorting.
    float along = std::fmod((corner - start) * direction, 2.0F * kPi);
    if (along < 0.0F) along += 2.0F * kPi;
    // A corner exactly at the end of the sweep is left out, because the end point below already
    // adds it.
    if (along <= 0.0F || along >= sweep) continue;
    // Insertion into the few sorted entries so far.
    std::size_t at = passedCount++;
    for (; at > 0 && passed[at - 1] > along; --at) passed[at] = passed[at - 1];
    passed[at] = along;
  }
  for (std::size_t k = 0; k < passedCount; ++k) outline[n++] = vertexAt(SquareBoundary(start + direction * passed[k]));
  // Half a fill clockwise from the bottom gives five vertices: centre, bottom middle, bottom-left,
  // top-left and top middle.
  outline[n++] = vertexAt(SquareBoundary(start + direction * sweep));
  mesh.AddPolygon(std::span<const UiVertex>(outline.data(), n));
}

}  // namespace engine

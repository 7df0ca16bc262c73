#pragma once
// An axis-aligned rectangle: position of the bottom-left corner and size.
// Units are those of the space it lives in (reference units for a rect
// transform's local rect, pixels for screen rectangles).

#include <glm/common.hpp>
#include <glm/vec2.hpp>

namespace engine {

struct Rect {
  /// Left edge.
  float X = 0.0F;
  /// Bottom edge.
  float Y = 0.0F;
  /// Width.
  float Width = 0.0F;
  /// Height.
  float Height = 0.0F;

  /// The rect spanning min to max.
  static Rect MinMax(glm::vec2 min, glm::vec2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }

  /// Bottom-left corner.
  glm::vec2 Min() const { return {X, Y}; }
  /// Top-right corner.
  glm::vec2 Max() const { return {X + Width, Y + Height}; }
  /// Width and height.
  glm::vec2 Size() const { return {Width, Height}; }
  /// Middle point.
  glm::vec2 Center() const { return {X + Width * 0.5F, Y + Height * 0.5F}; }
  /// True when p lies inside; the left and bottom edges count, the right and top edges do not.
  bool Contains(glm::vec2 p) const { return p.x >= X && p.x < X + Width && p.y >= Y && p.y < Y + Height; }
  /// True when the two rects share some area.
  bool Overlaps(const Rect& o) const {
    return X < o.X + o.Width && o.X < X + Width && Y < o.Y + o.Height && o.Y < Y + Height;
  }
  /// The common part of two rects; empty (zero size) when they do not overlap.
  Rect Intersect(const Rect& o) const {
    const glm::vec2 lo = glm::max(Min(), o.Min());
    const glm::vec2 hi = glm::max(lo, glm::min(Max(), o.Max()));
    return MinMax(lo, hi);
  }

  bool operator==(const Rect&) const = default;
};

}  // namespace engine

#pragma once
// Screen layout of world labels, one frame at a time: each label comes in
// with its projected anchor, its wanted line height in pixels and its text
// width per pixel of line height; it leaves with a rectangle and an alpha.
//
// The rules, in this order:
//   1. the line height is clamped to the label's smallest and largest screen
//      size (given for a 975-pixel-high screen and scaled to the real one);
//   2. a label too far away to read at its own size (below its fade height)
//      fades out, and is dropped once transparent;
//   3. a label whose anchor lies outside the screen is dropped; one whose
//      rectangle sticks out is moved in, so no label is cut off at an edge;
//   4. labels are placed by priority (higher first), then nearest first; a
//      label that would overlap one already placed moves up or down to the
//      nearest free place within a few line heights, or is dropped.
// A band at the top of the screen can be kept for the screen's own interface
// (title, coin bar): labels are moved below it as they are moved in from an
// edge. No two placed rectangles overlap. Pure function, no state.

#include <vector>

#include <glm/glm.hpp>

namespace engine {

/// What the layout needs to know of one label.
struct WorldLabelRequest {
  /// Projected anchor, in pixels from the bottom-left.
  glm::vec2 Anchor{0.0F};
  /// Distance from the camera along its view, in world units.
  float Distance = 0.0F;
  /// Line height the label's world size gives at that distance, in pixels.
  float PixelHeight = 0.0F;
  /// Text width per pixel of line height (0 for empty text).
  float WidthPerHeight = 0.0F;
  /// Smallest and largest line height on a 975-pixel-high screen, in pixels (0: no bound).
  float MinScreenHeight = 0.0F;
  float MaxScreenHeight = 0.0F;
  /// Own line height on a 975-pixel-high screen below which the label fades out, gone at 70% of it (0: never).
  float FadeBelowScreenHeight = 0.0F;
  /// Placed before every label of lower priority.
  int Priority = 0;
};

/// Where one label is drawn.
struct WorldLabelPlacement {
  /// False when the label is not drawn this frame.
  bool Visible = false;
  /// Centre of the text rectangle, in pixels from the bottom-left.
  glm::vec2 Center{0.0F};
  /// Size of the text rectangle (width, line height), in pixels.
  glm::vec2 Size{0.0F};
  /// Opacity multiplier, 0…1.
  float Alpha = 0.0F;
};

/// Lays out a frame's labels on a screen of the given size, keeping the top `topInset` pixels
/// free; the result is in request order.
std::vector<WorldLabelPlacement> LayoutWorldLabels(const std::vector<WorldLabelRequest>& requests,
                                                   glm::vec2 screenSize, float topInset = 0.0F);

/// Screen height the labels' size bounds are given for, in pixels.
inline constexpr float WorldLabelReferenceHeight = 975.0F;
/// Height of the figures of the UI's bold face per pixel of line height.
inline constexpr float WorldLabelFigureHeight = 0.73F;

}  // namespace engine

#pragma once
// The placement of a UI element inside its parent's rectangle.
//
// Anchors are fractions of the parent rect (0,0 bottom-left, 1,1 top-right);
// the pivot is a fraction of the element's own rect. AnchoredPosition is the
// pivot's offset from the anchor reference point, and SizeDelta is the size
// beyond the span between the anchors, both in the parent's units (reference
// units inside a scaled canvas). Scale and rotation are the object's
// Transform's (local scale, rotation about z), and sibling order is drawing
// order: later siblings are drawn on top.
//
// The Transform's local position is kept in step with AnchoredPosition. Code
// that moves the Transform directly (a tween of the local position, a
// re-parenting that keeps the world position) is picked up: the anchored
// position follows it, measured from the current parent rect.
//
// For screen-space overlay canvases, world space is screen pixels (origin
// bottom-left), so WorldCorners are screen positions. Main thread only.

#include <array>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>

#include "engine/core/Component.h"
#include "engine/ui/Rect.h"

namespace engine {

class Canvas;
namespace detail {
class UiTraversal;
}

/// An axis of a rect transform.
enum class RectAxis { Horizontal = 0, Vertical = 1 };

class RectTransform : public Component {
 public:
  /// The object's rect transform, added if it has none.
  static RectTransform& Require(GameObject& obj);

  // Anchoring ----------------------------------------------------------------
  /// Lower-left anchor as a fraction of the parent rect.
  glm::vec2 AnchorMin() const { return _anchorMin; }
  void SetAnchorMin(glm::vec2 anchor);
  /// Upper-right anchor as a fraction of the parent rect.
  glm::vec2 AnchorMax() const { return _anchorMax; }
  void SetAnchorMax(glm::vec2 anchor);
  /// Sets both anchors at once.
  void SetAnchors(glm::vec2 min, glm::vec2 max);
  /// The point the element turns and scales about, as a fraction of its own rect.
  glm::vec2 Pivot() const { return _pivot; }
  void SetPivot(glm::vec2 pivot);
  /// Offset of the pivot from the anchor reference point, in parent units.
  glm::vec2 AnchoredPosition() const;
  void SetAnchoredPosition(glm::vec2 position);
  /// Size beyond the anchor span, in parent units (the size itself when both anchors meet).
  glm::vec2 SizeDelta() const { return _sizeDelta; }
  void SetSizeDelta(glm::vec2 size);
  /// Offset of the lower-left corner from the lower-left anchor, in parent units.
  glm::vec2 OffsetMin() const;
  void SetOffsetMin(glm::vec2 offset);
  /// Offset of the upper-right corner from the upper-right anchor, in parent units.
  glm::vec2 OffsetMax() const;
  void SetOffsetMax(glm::vec2 offset);
  /// Makes the rect size along axis equal size (parent units), keeping the anchors.
  void SetSizeWithCurrentAnchors(RectAxis axis, float size);
  /// Fills the parent: anchors 0…1, zero offsets.
  void StretchToParent();

  // Geometry -----------------------------------------------------------------
  /// The rect in local space (origin at the pivot), in reference units.
  Rect GetRect() const;
  /// The parent's rect in the parent's local space (zero for an element without a UI parent).
  Rect ParentRect() const;
  /// The parent object's rect transform, or nullptr.
  RectTransform* ParentRectTransform() const;
  /// The four corners in local space: bottom-left, top-left, top-right, bottom-right.
  std::array<glm::vec3, 4> LocalCorners() const;
  /// The four corners in world space (screen pixels in an overlay canvas), same order as LocalCorners.
  std::array<glm::vec3, 4> WorldCorners() const;
  /// The screen-space bounding box of the corners, in pixels.
  Rect ScreenRect() const;
  /// True when the screen point (pixels) lies inside the element's rect, rotation and scale included.
  bool ContainsScreenPoint(glm::vec2 screenPoint) const;
  /// The screen point (pixels) in local coordinates (reference units from the pivot); none when the rect is edge-on.
  std::optional<glm::vec2> ScreenPointToLocalPoint(glm::vec2 screenPoint) const;
  /// The local point (reference units from the pivot) on the screen, in pixels.
  glm::vec2 LocalPointToScreenPoint(glm::vec2 localPoint) const;
  /// The nearest canvas at or above this element, or nullptr.
  Canvas* GetCanvas() const;

  /// Brings this element and its UI ancestors up to date with anchors and screen size now
  /// (queries do this themselves; the UI system does it once per frame for everything).
  void ForceUpdateLayout();

 private:
  friend class Canvas;
  friend class detail::UiTraversal;

  // The own rect for a given parent rect (both in local units).
  Rect RectIn(const Rect& parentRect) const;
  glm::vec2 AnchorReference(const Rect& parentRect) const;
  // Takes over a local position someone else gave the Transform, then writes ours.
  void ApplyLayout(const Rect& parentRect);
  void AdoptTransform(const Rect& parentRect);
  void WriteTransform(const Rect& parentRect);

  glm::vec2 _anchorMin{0.5F};
  glm::vec2 _anchorMax{0.5F};
  glm::vec2 _pivot{0.5F};
  glm::vec2 _anchoredPosition{0.0F};
  glm::vec2 _sizeDelta{100.0F};
  glm::vec2 _writtenLocal{0.0F};  // the local position this component last gave the Transform
  bool _drivenByCanvas = false;   // a root canvas sets this rect from the screen
};

}  // namespace engine

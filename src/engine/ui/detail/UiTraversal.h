#pragma once
// One walk over every visible UI tree per use: lays out the rect transforms
// top-down and lists the graphics in drawing order, with the alpha, clip
// and raycast state the hierarchy gives them. The UI system draws from the
// list; the event system hit-tests it back to front.

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <optional>
#include <vector>

#include "engine/ui/Rect.h"

namespace engine {
class Canvas;
class Graphic;
class RectTransform;
class Scene;
}  // namespace engine

namespace engine::detail {

/// A graphic in drawing order and what its ancestors decide about it.
struct UiDrawItem {
  Graphic* graphic = nullptr;
  /// Local space of the graphic's element to screen pixels.
  glm::mat4 localToScreen{1.0F};
  /// The element's rect in local space.
  Rect localRect;
  /// Intersection of the masks above, in screen pixels (only when clipped).
  Rect clip;
  bool clipped = false;
  /// Product of the CanvasGroup alphas above.
  float groupAlpha = 1.0F;
  /// Pixels per reference unit of its canvas.
  float canvasScale = 1.0F;
  /// Sorting order of the layer it is drawn in.
  int sortingOrder = 0;
  /// False under a CanvasGroup that lets the pointer through.
  bool blocksRaycasts = true;
  /// False for a mask's own graphic when the mask hides it.
  bool drawn = true;
};

class UiTraversal {
 public:
  /// The canvases drawn as layers (root canvases, nested ones with override sorting), bottom layer first.
  static void CollectLayers(Scene& scene, std::vector<Canvas*>& out);
  /// Lays out every layer and lists its graphics, bottom first (out is cleared first).
  static void Collect(Scene& scene, std::vector<UiDrawItem>& out);
  /// Lays out one element in its parent's rect and returns its own rect (local units).
  static Rect PlaceElement(RectTransform& rect, const Rect& parentRect);
  /// A screen point (pixels) on the plane of an element, in its local space; none when the plane is edge-on.
  static std::optional<glm::vec2> ScreenToLocal(const glm::mat4& localToScreen, glm::vec2 screenPoint);
};

}  // namespace engine::detail

#pragma once
// What a pointer hit: the topmost raycast-target graphic under a screen point.

#include <glm/vec2.hpp>

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"

namespace engine {

struct RaycastResult {
  /// The object of the graphic that was hit (reads null once the object is gone).
  Weak<GameObject> HitObject;
  /// The graphic that was hit.
  Weak<Graphic> HitGraphic;
  /// The screen point that was tested, in pixels.
  glm::vec2 ScreenPosition{0.0F};
  /// Sorting order of the canvas layer it is drawn in.
  int SortingOrder = 0;
  /// Drawing position within the frame's UI; higher is drawn later (on top).
  int Depth = -1;

  /// True when something was hit and still exists.
  bool IsValid() const { return HitObject.Get() != nullptr; }
};

}  // namespace engine

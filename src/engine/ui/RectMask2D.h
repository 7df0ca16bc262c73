#pragma once
// Clips the maskable graphics below this element to its rect, shrunk by a
// padding; needs no graphic of its own. Pointer hits outside the clipped
// area do not reach the children.

#include <glm/vec4.hpp>

#include "engine/core/Component.h"

namespace engine {

class RectMask2D : public Component {
 public:
  /// Inset of the clip area from the rect, in reference units: left, bottom, right, top.
  glm::vec4 Padding() const { return _padding; }
  void SetPadding(glm::vec4 padding) { _padding = padding; }

 protected:
  void Awake() override;

 private:
  glm::vec4 _padding{0.0F};
};

}  // namespace engine

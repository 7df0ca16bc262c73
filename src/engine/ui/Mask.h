#pragma once
// Clips the maskable graphics below this element to its rect (a scissor
// rectangle: the screen-space bounding box of the rect). The element's own
// graphic is drawn unless ShowMaskGraphic is off. Pointer hits outside the
// rect do not reach the children.

#include "engine/core/Component.h"

namespace engine {

class Mask : public Component {
 public:
  /// Whether the graphic on the mask's own object is drawn (default true).
  bool ShowMaskGraphic() const { return _showMaskGraphic; }
  void SetShowMaskGraphic(bool show) { _showMaskGraphic = show; }

 protected:
  void Awake() override;

 private:
  bool _showMaskGraphic = true;
};

}  // namespace engine

#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace ZelkorNavigation {

class OverlayManager;
class PanelManager;
class PopupManager;

/// Holds the references to the three navigation managers.
class VelNavigation : public engine::Component {
 public:
  /// The panel manager.
  engine::Weak<ZelkorNavigation::PanelManager> PanelManager;
  /// The popup manager.
  engine::Weak<ZelkorNavigation::PopupManager> PopupManager;
  /// The overlay manager.
  engine::Weak<ZelkorNavigation::OverlayManager> OverlayManager;
};

}  // namespace ZelkorNavigation

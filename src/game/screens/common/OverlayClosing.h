#pragma once
// Closing an overlay from its own code: through the overlay manager while it
// is the manager's active overlay (so the manager's state and events follow),
// directly otherwise.

#include "navigation/Nav.h"
#include "navigation/OverlayManager.h"
#include "navigation/OverlayView.h"

namespace Game::ZelkorTemplates::UI::Common::Scripts {

/// Closes view, through the overlay manager when it is the active overlay.
inline void CloseThroughManager(ZelkorNavigation::OverlayView& view) {
  ZelkorNavigation::OverlayManager* manager = ZelkorNavigation::Nav::Overlay();
  if (manager != nullptr && manager->ActiveOverlayView() == &view) {
    manager->Close();
  } else {
    view.CloseOverlay();
  }
}

}  // namespace Game::ZelkorTemplates::UI::Common::Scripts

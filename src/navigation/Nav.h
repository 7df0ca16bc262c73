#pragma once
// The static access point to the three navigation managers, and the back key.
//
// Panel(), Popup() and Overlay() return a cached manager; when the cache is
// empty or its object destroyed they search the scene for an active
// manager of that class (returning nullptr, silently, when none exists).
// A Nav component brings the three managers onto its own object.
//
// HandleEscapeButton is the back-key handler offered to the application
// (BackButtonListener calls it for the Escape key and the platform's back
// action): it closes a popup that has a close button, goes back to the
// "MainMenuPanel" panel, and quits on a second press within one second
// there. Main thread only.

#include "engine/core/Object.h"
#include "navigation/NavigationClock.h"
#include "navigation/VelNavigation.h"
#include "runtime/ZelLog.h"

namespace ZelkorNavigation {

class Nav : public VelNavigation {
 public:
  /// The panel manager, or nullptr.
  static ZelkorNavigation::PanelManager* Panel();
  /// The popup manager, or nullptr.
  static ZelkorNavigation::PopupManager* Popup();
  /// The overlay manager, or nullptr.
  static ZelkorNavigation::OverlayManager* Overlay();

  /// The back key: close a closable popup, return to "MainMenuPanel", or quit on a second press within 1000 ms.
  static void HandleEscapeButton();

 protected:
  /// Adds the managers missing on this object and fills the references left empty.
  void Awake() override;

 private:
  static inline engine::Weak<ZelkorNavigation::PanelManager> _panel;
  static inline engine::Weak<ZelkorNavigation::PopupManager> _popup;
  static inline engine::Weak<ZelkorNavigation::OverlayManager> _overlay;
  static inline NavigationClock::TimePoint _lastQuitRequested = NavigationClock::MinValue;
};

}  // namespace ZelkorNavigation

#pragma once
// Wires the back key to Nav::HandleEscapeButton: polls the Escape key of
// engine::Input once per frame, and offers OnBackAction to the platform
// layer for the Android back button or gesture. Put one in the scene (for
// example on the Nav object). Main thread only.

#include "engine/core/Component.h"

namespace ZelkorNavigation {

class BackButtonListener : public engine::Component {
 public:
  /// The platform's back action; the same as a press of Escape.
  static void OnBackAction();

 protected:
  /// Handles a press of Escape in the frame it went down.
  void Update() override;
};

}  // namespace ZelkorNavigation

#pragma once
// The notice shown when no advertisement is ready; it opens and closes
// exactly as every overlay does.

#include "navigation/OverlayView.h"

namespace Game::ZelkorTemplates::UI::Ad::Scripts {

class AdsNotReadyOverlay : public ZelkorNavigation::OverlayView {};

}  // namespace Game::ZelkorTemplates::UI::Ad::Scripts

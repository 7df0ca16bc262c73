#pragma once
// The overlay shown while an asynchronous popup prepares its content; it
// opens and closes exactly as every overlay does.

#include "navigation/OverlayView.h"

namespace Game::ZelkorTemplates::UI::Common::Scripts {

class LoadingOverlay : public ZelkorNavigation::OverlayView {};

}  // namespace Game::ZelkorTemplates::UI::Common::Scripts

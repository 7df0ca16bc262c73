#pragma once
// The dialog offering to remove advertisements: a popup view without
// behaviour of its own (its close button closes it).

#include "navigation/PopupView.h"

namespace Game::ZelkorTemplates::UI::Common::Scripts {

class NoAdsPopup : public ZelkorNavigation::PopupView {};

}  // namespace Game::ZelkorTemplates::UI::Common::Scripts

/*
 * Turns a screen's name into the trigger that brings that screen up. Some branches register a
 * popup or open an overlay directly with the navigation managers; the others raise a GM event or
 * override the network state and leave the opening to whoever listens. Names repeats the strings
 * that Open compares against, so a new screen needs both a list entry and a branch.
 */
#include "game/screens/common/ScreenShowcase.h"

#include <algorithm>

#include "engine/net/Reachability.h"
#include "game/screens/common/CommonScreenTypes.h"
#include "gm/ZelGmControllerBase.h"
#include "gm/ZelGmIDFAController.h"
#include "navigation/AdContentTypes.h"
#include "navigation/CommonContentTypes.h"
#include "navigation/Nav.h"
#include "navigation/OverlayManager.h"
#include "navigation/PopupManager.h"
#include "utils/InternetConnectionController.h"

namespace Game::ZelkorTemplates::UI::Common::Scripts {
namespace {

// Joins the popup queue. Without a popup manager the request is dropped silently, and Open still
// returns true.
void RegisterPopup(std::string_view type) {
  if (ZelkorNavigation::PopupManager* popups = ZelkorNavigation::Nav::Popup()) {
    popups->Register(type, ZelkorNavigation::Models::NavigationType::Queue);
  }
}

void OpenOverlay(std::string_view type) {
  if (ZelkorNavigation::OverlayManager* overlays = ZelkorNavigation::Nav::Overlay()) overlays->Open(type);
}

}  // namespace

const std::vector<std::string_view>& ScreenShowcase::Names() {
  // Built once, on the first call. The views point at string literals, so they stay valid for the
  // whole run.
  static const std::vector<std::string_view> names{"settings", "update-required", "tracking", "no-connection",
                                                   "consent",  "no-ads",          "ads-not-ready", "loading"};
  return names;
}

bool ScreenShowcase::Open(std::string_view name) {
  if (name == "settings") {
    RegisterPopup(CommonScreenTypes::SettingsPopup);
  } else if (name == "update-required") {
    ZelkorGM::ZelGmControllerBase::UpdateRequired.Raise();
  } else if (name == "tracking") {
    ZelkorGM::ZelGmIDFAController::IDFACustomUiAuthorizationInitiated.Raise(true, true);
  } else if (name == "no-connection") {
    // The network goes away for the rest of the run; the monitor notices at its next poll.
    ZelkorUtils::InternetConnectionController::ReachabilitySource().SetOverride(engine::NetworkReachability::NotReachable);
  } else if (name == "consent") {
    OpenOverlay(CommonScreenTypes::ConsentOverlay);
  } else if (name == "no-ads") {
    RegisterPopup(CommonScreenTypes::NoAdsPopup);
  } else if (name == "ads-not-ready") {
    OpenOverlay(ZelkorNavigation::AdContentTypes::AdsNotReadyOverlay);
  } else if (name == "loading") {
    OpenOverlay(ZelkorNavigation::CommonContentTypes::LoadingOverlay);
  } else {
    return false;
  }
  // True means that the name was known, not that a screen is already visible.
  return true;
}

}  // namespace Game::ZelkorTemplates::UI::Common::Scripts

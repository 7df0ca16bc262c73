/*
 * Turns three static client events into calls on the navigation managers. Both overlay requests
 * take the same path: open at once when no overlay is active, otherwise park in a Wait that the
 * overlay manager's Closed event fires. The authorization flags live in static fields because a
 * parked opener is a plain function pointer and carries no arguments. Reset undoes Initialize and
 * drops both waits, after which Initialize can subscribe again.
 */
#include "game/screens/common/CommonUiController.h"

#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "game/screens/common/IDFAAuthorizationOverlayParams.h"
#include "gm/ZelGmControllerBase.h"
#include "gm/ZelGmIDFAController.h"
#include "navigation/CommonContentTypes.h"
#include "navigation/Nav.h"
#include "navigation/OverlayManager.h"
#include "navigation/PopupManager.h"
#include "utils/InternetConnectionController.h"

namespace Game::ZelkorTemplates::UI::Common::Scripts {
namespace {

using ZelkorNavigation::CommonContentTypes;
using ZelkorNavigation::Nav;

bool OverlayActive() {
  const ZelkorNavigation::OverlayManager* overlays = Nav::Overlay();
  return overlays != nullptr && overlays->ActiveView() != nullptr;
}

}  // namespace

CommonUiController::Wait CommonUiController::_authorizationWait;
CommonUiController::Wait CommonUiController::_noInternetWait;

// A second call during a wait changes nothing, so several requests lead to one opening. Without an
// overlay manager the request is dropped.
void CommonUiController::AfterNextOverlayClose(Wait& wait, void (*open)()) {
  ZelkorNavigation::OverlayManager* overlays = Nav::Overlay();
  if (overlays == nullptr || wait.Waiting) return;
  wait.Waiting = true;
  wait.Token = overlays->Closed.Subscribe([&wait, open](const std::string&) {
    // Unsubscribing and clearing the flag come before open, so the wait is free again if open
    // leads to a new request. The lambda holds wait by reference, which works because both waits
    // are static.
    if (ZelkorNavigation::OverlayManager* manager = Nav::Overlay()) manager->Closed.Unsubscribe(wait.Token);
    wait.Waiting = false;
    open();
  });
}

void CommonUiController::DropWait(Wait& wait) {
  if (wait.Waiting) {
    if (ZelkorNavigation::OverlayManager* overlays = Nav::Overlay()) overlays->Closed.Unsubscribe(wait.Token);
  }
  wait.Waiting = false;
}

void CommonUiController::Initialize() {
  if (_initialized) return;
  _initialized = true;
  ZelkorGM::ZelGmControllerBase::UpdateRequired.Subscribe(&CommonUiController::OnUpdateRequired);
  ZelkorGM::ZelGmIDFAController::IDFACustomUiAuthorizationInitiated.Subscribe(
      &CommonUiController::OnCustomUiAuthorizationInitiated);
  ZelkorUtils::InternetConnectionController::StatusChanged.Subscribe(&CommonUiController::OnConnectionStatusChanged);
}

void CommonUiController::Reset() {
  ZelkorGM::ZelGmControllerBase::UpdateRequired.Unsubscribe(&CommonUiController::OnUpdateRequired);
  ZelkorGM::ZelGmIDFAController::IDFACustomUiAuthorizationInitiated.Unsubscribe(
      &CommonUiController::OnCustomUiAuthorizationInitiated);
  ZelkorUtils::InternetConnectionController::StatusChanged.Unsubscribe(&CommonUiController::OnConnectionStatusChanged);
  // A wait left behind would still open its overlay at the next close.
  DropWait(_authorizationWait);
  DropWait(_noInternetWait);
  _initialized = false;
  _openedAtStart = false;
  _isInitial = false;
}

void CommonUiController::OnUpdateRequired() {
  if (ZelkorNavigation::PopupManager* popups = Nav::Popup()) {
    popups->Register(CommonContentTypes::UpdateRequiredPopup, ZelkorNavigation::Models::NavigationType::Stack);
  }
}

void CommonUiController::OnCustomUiAuthorizationInitiated(bool openedAtStart, bool isInitial) {
  // Stored even when a wait is already pending, so the overlay opens with the flags of the latest
  // request.
  _openedAtStart = openedAtStart;
  _isInitial = isInitial;
  if (!OverlayActive()) {
    OpenAuthorizationOverlay();
  } else {
    AfterNextOverlayClose(_authorizationWait, &CommonUiController::OpenAuthorizationOverlay);
  }
}

void CommonUiController::OpenAuthorizationOverlay() {
  ZelkorNavigation::OverlayManager* overlays = Nav::Overlay();
  if (overlays == nullptr) return;
  overlays->Open(std::make_shared<IDFAAuthorizationOverlayParams>(
      _openedAtStart, _isInitial, CommonContentTypes::IDFAAuthorizationOverlay, false, true, true));
}

void CommonUiController::OnConnectionStatusChanged(bool hasConnection) {
  if (hasConnection) {
    // Back before a deferred notice could show: it is no longer needed.
    DropWait(_noInternetWait);
    return;
  }
  if (!OverlayActive()) {
    OpenNoInternetOverlay();
  } else {
    AfterNextOverlayClose(_noInternetWait, &CommonUiController::OpenNoInternetOverlay);
  }
}

void CommonUiController::OpenNoInternetOverlay() {
  ZelkorNavigation::OverlayManager* overlays = Nav::Overlay();
  // A deferred call can run long after the report, so the connection is asked again here.
  if (overlays == nullptr || ZelkorUtils::InternetConnectionController::HasConnection()) return;
  // Another handler of the same Closed event may already have opened an overlay; the notice then
  // gives way and is not queued again.
  if (overlays->ActiveView() != nullptr) return;
  overlays->Open(CommonContentTypes::NoInternetOverlay);
}

}  // namespace Game::ZelkorTemplates::UI::Common::Scripts

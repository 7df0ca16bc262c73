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

// The pending one-shot waits for the next overlay close, one per kind of request.
engine::EventToken g_authorizationWait;
bool g_authorizationWaiting = false;
engine::EventToken g_noInternetWait;
bool g_noInternetWaiting = false;

bool OverlayActive() {
  const ZelkorNavigation::OverlayManager* overlays = Nav::Overlay();
  return overlays != nullptr && overlays->ActiveView() != nullptr;
}

// Runs open once, after the next overlay close (of any type).
void AfterNextOverlayClose(engine::EventToken& token, bool& waiting, void (*open)()) {
  ZelkorNavigation::OverlayManager* overlays = Nav::Overlay();
  if (overlays == nullptr || waiting) return;
  waiting = true;
  token = overlays->Closed.Subscribe([&token, &waiting, open](const std::string&) {
    if (ZelkorNavigation::OverlayManager* manager = Nav::Overlay()) manager->Closed.Unsubscribe(token);
    waiting = false;
    open();
  });
}

void DropWait(engine::EventToken& token, bool& waiting) {
  if (waiting) {
    if (ZelkorNavigation::OverlayManager* overlays = Nav::Overlay()) overlays->Closed.Unsubscribe(token);
  }
  waiting = false;
}

}  // namespace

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
  DropWait(g_authorizationWait, g_authorizationWaiting);
  DropWait(g_noInternetWait, g_noInternetWaiting);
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
  _openedAtStart = openedAtStart;
  _isInitial = isInitial;
  if (!OverlayActive()) {
    OpenAuthorizationOverlay();
  } else {
    AfterNextOverlayClose(g_authorizationWait, g_authorizationWaiting, &CommonUiController::OpenAuthorizationOverlay);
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
    DropWait(g_noInternetWait, g_noInternetWaiting);
    return;
  }
  if (!OverlayActive()) {
    OpenNoInternetOverlay();
  } else {
    AfterNextOverlayClose(g_noInternetWait, g_noInternetWaiting, &CommonUiController::OpenNoInternetOverlay);
  }
}

void CommonUiController::OpenNoInternetOverlay() {
  ZelkorNavigation::OverlayManager* overlays = Nav::Overlay();
  if (overlays == nullptr || ZelkorUtils::InternetConnectionController::HasConnection()) return;
  if (overlays->ActiveView() != nullptr) return;
  overlays->Open(CommonContentTypes::NoInternetOverlay);
}

}  // namespace Game::ZelkorTemplates::UI::Common::Scripts

/*
 * Opens an overlay as the manager's active view, starts its closing and remembers which one closed
 * last. Both forms of Open meet in the parameter form, which checks the definition, makes the view
 * active through Initialize and hands it the parameters. Close merely starts the closing: an
 * animated overlay is still the active view until its scale-out ends.
 */
#include "navigation/OverlayManager.h"

#include <fmt/format.h>

#include <string>

namespace ZelkorNavigation {

OverlayView* OverlayManager::Open(std::string_view contentType) {
  if (ContentBase* active = ActiveView()) {
    Log.Error(fmt::format("Can NOT open {0} overlay because {1} is ALREADY active!", contentType, active->ContentType));
    return nullptr;
  }
  return Open(std::make_shared<Models::OverlayParams>(contentType, false, true, true));
}

OverlayView* OverlayManager::Open(std::shared_ptr<Models::OverlayParams> params) {
  if (params != nullptr) {
    Log.Debug("Opening Overlay: " + params->ContentType);
    // An undefined type passes this test and is left to Initialize; a view of another kind is
    // refused before Initialize is reached.
    if (ContentBase* defined = FindDefinition(params->ContentType);
        defined != nullptr && dynamic_cast<OverlayView*>(defined) == nullptr) {
      Log.Error("Content type " + params->ContentType + " is not defined as an overlay!");
      return nullptr;
    }
  }
  // Passes a copy, because params is needed again for OpenOverlay below.
  auto* overlay = dynamic_cast<OverlayView*>(Initialize(params));
  if (overlay == nullptr) return nullptr;
  overlay->OpenOverlay(std::move(params));
  return overlay;
}

OverlayView* OverlayManager::GetOverlayView(std::string_view contentType) const {
  auto* overlay = dynamic_cast<OverlayView*>(FindDefinition(contentType));
  if (overlay == nullptr) Log.Error("Content type " + std::string(contentType) + " is not defined as an overlay!");
  return overlay;
}

void OverlayManager::CloseButtonClicked() {
  OverlayView* view = ActiveOverlayView();
  if (view == nullptr) {
    Log.Error("ActivePopupView is NULL!");
    return;
  }
  view->CloseButtonClicked();
}

void OverlayManager::Close() {
  ContentManagerBase::Close();
  ContentBase* view = ActiveView();
  if (view == nullptr) return;
  Log.Debug("Closing Overlay: " + view->ContentType);
  view->Close();
}

void OverlayManager::ContentClosed(bool isSuccess) {
  // The base call below makes the manager idle, so the closing overlay has to be recorded before
  // it.
  if (auto* overlay = dynamic_cast<OverlayView*>(ActiveView())) {
    _previousOverlayView = overlay;
    Log.Debug("Overlay Closed: " + overlay->ContentType);
  }
  ContentManagerBase::ContentClosed(isSuccess);
}

}  // namespace ZelkorNavigation

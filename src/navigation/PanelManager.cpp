/*
 * Opens, swaps and closes the one active panel. Open refuses while a panel is active, so
 * ChangePanel hands its Open to CloseAndDo, to run once the old panel is gone. Closing takes place
 * within a single call, because panels have no closing animation here. ContentClosed keeps the
 * last closed panel for PreviousPanelView.
 */
#include "navigation/PanelManager.h"

#include <string>

namespace ZelkorNavigation {

PanelView* PanelManager::Open(std::string_view contentType) {
  return Open(std::make_shared<Models::PanelParams>(contentType));
}

PanelView* PanelManager::Open(std::shared_ptr<Models::PanelParams> params) {
  if (ContentBase* active = ActiveView()) {
    Log.Error(active->ContentType + " is ALREADY opened. Close it or use ChangePanel");
    return nullptr;
  }
  if (params != nullptr) {
    Log.Debug("Opening Panel: " + params->ContentType);
    // A view of another kind in the panel table could never open as a panel.
    if (ContentBase* defined = FindDefinition(params->ContentType);
        defined != nullptr && dynamic_cast<PanelView*>(defined) == nullptr) {
      Log.Error("Content type " + params->ContentType + " is not defined as a panel!");
      return nullptr;
    }
  }
  auto* panel = dynamic_cast<PanelView*>(Initialize(params));
  if (panel == nullptr) return nullptr;
  panel->OpenPanel(std::move(params));
  return panel;
}

void PanelManager::ChangePanel(std::string_view contentType) {
  ChangePanel(std::make_shared<Models::PanelParams>(contentType));
}

void PanelManager::ChangePanel(std::shared_ptr<Models::PanelParams> params) {
  if (params == nullptr) {
    ContentManagerBase::Log.Error("Content Params could NOT be found!");
    return;
  }
  // Compares content types alone: a change to the active type is dropped even when its parameters
  // differ.
  if (CompareActiveContentType(params->ContentType)) return;
  Log.Debug("Changing Panel To: " + params->ContentType);
  // The action runs after this call has returned, so it holds the manager weakly and does nothing
  // if the manager is gone by then; params stays alive through the captured copy.
  engine::Weak<PanelManager> self(this);
  CloseAndDo([self, params] {
    if (PanelManager* manager = self.GetLive()) manager->Open(params);
  });
}

PanelView* PanelManager::GetPanelView(std::string_view contentType) const {
  const std::string type(contentType);
  // Tells the two null results apart: an undefined type is logged, a view of another kind is not.
  if (!Definitions().ContainsKey(type)) {
    Log.Error("Content type " + type + " is not defined as a panel!");
    return nullptr;
  }
  return dynamic_cast<PanelView*>(FindDefinition(type));
}

void PanelManager::Close() {
  ContentManagerBase::Close();
  ContentBase* view = ActiveView();
  if (view == nullptr) return;
  Log.Debug("Closing Panel: " + view->ContentType);
  view->Close();
  // Unlike an overlay, a panel does not report its own close, so the report has to follow here.
  view->OnClosed();
}

void PanelManager::ContentClosed(bool isSuccess) {
  // Recorded before the base call clears the active view.
  if (auto* panel = dynamic_cast<PanelView*>(ActiveView())) {
    _previousPanelView = panel;
    Log.Debug("Panel Closed: " + panel->ContentType);
  }
  ContentManagerBase::ContentClosed(isSuccess);
}

}  // namespace ZelkorNavigation

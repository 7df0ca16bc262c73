/*
 * Opens a panel in one pass, storing its parameters before initializing and activating it, and
 * closes it with an immediate report.
 */
#include "navigation/PanelView.h"

namespace ZelkorNavigation {

void PanelView::OpenPanel(std::shared_ptr<Models::PanelParams> params) {
  _panelParams = params;
  Open(std::move(params));
}

void PanelView::Open(std::shared_ptr<Models::PanelParams> params) {
  Initialize(std::move(params));
  InternalActivateContent();
}

void PanelView::ClosePanel() {
  Close();
  OnClosed();
}

std::shared_ptr<Models::PanelParams> PanelView::GetParameters() const {
  // Callers may reassign the copy's own fields without changing the stored parameters.
  return _panelParams != nullptr ? _panelParams->CreateShallowCopy() : nullptr;
}

}  // namespace ZelkorNavigation

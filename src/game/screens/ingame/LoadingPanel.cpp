/*
 * Opens through the base view and hides itself before reporting closed.
 */
#include "game/screens/ingame/LoadingPanel.h"

#include "engine/core/GameObject.h"

namespace CpiTemplate::Game::Scripts::UI {

void LoadingPanel::Open(std::shared_ptr<ZelkorNavigation::Models::PanelParams> params) {
  PanelView::Open(std::move(params));
  // Cleared after the base call, so nothing set there remains.
  IsSuccess = false;
}

void LoadingPanel::Close() {
  GetGameObject().SetActive(false);
  OnClosed();
}

}  // namespace CpiTemplate::Game::Scripts::UI

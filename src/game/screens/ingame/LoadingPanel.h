#pragma once
// The panel shown from start until the GM client is ready: the game's name
// and a loading line over a plain background.

#include "navigation/PanelView.h"

namespace CpiTemplate::Game::Scripts::UI {

class LoadingPanel : public ZelkorNavigation::PanelView {
 public:
  using PanelView::Open;
  /// Opens as a panel view and reports no success.
  void Open(std::shared_ptr<ZelkorNavigation::Models::PanelParams> params) override;
  /// Deactivates, then reports closed.
  void Close() override;
};

}  // namespace CpiTemplate::Game::Scripts::UI

#pragma once
// The panel shown while a level is played: "LEVEL {0}" at the top and the
// coin bar beside it. The upgrade buttons sit below, on their own panel.

#include "engine/core/Object.h"
#include "navigation/PanelView.h"

namespace engine {
class Text;
}

namespace CpiTemplate::Game::Scripts::UI {

class InGamePanel : public ZelkorNavigation::PanelView {
 public:
  using PanelView::Open;
  /// The level label (scene value).
  engine::Weak<engine::Text> _levelText;

  /// Shows the player's level, then opens as a panel view.
  void Open(std::shared_ptr<ZelkorNavigation::Models::PanelParams> params) override;
  /// Deactivates, then reports closed.
  void Close() override;
};

}  // namespace CpiTemplate::Game::Scripts::UI

#pragma once
// The no-connection notice: while it is open it listens to the connectivity
// monitor and closes itself when the connection is back (a report of a lost
// connection leaves it open).

#include <memory>

#include "navigation/OverlayView.h"

namespace Game::ZelkorTemplates::UI::Common::Scripts {

class NoInternetOverlay : public ZelkorNavigation::OverlayView {
 public:
  using OverlayView::Open;
  /// Opens as an overlay, then listens to the connectivity monitor.
  void Open(std::shared_ptr<ZelkorNavigation::Models::OverlayParams> params) override;
  /// Closes as an overlay (animated), then stops listening.
  void Close() override;

 protected:
  void OnDestroy() override;

 private:
  void OnStatusChanged(bool hasConnection);
};

}  // namespace Game::ZelkorTemplates::UI::Common::Scripts

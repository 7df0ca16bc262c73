/*
 * Ties the notice to the connectivity event: Open subscribes, Close and OnDestroy unsubscribe, and
 * a report of a restored connection closes the overlay through the manager.
 */
#include "game/screens/common/NoInternetOverlay.h"

#include "game/screens/common/OverlayClosing.h"
#include "utils/InternetConnectionController.h"

namespace Game::ZelkorTemplates::UI::Common::Scripts {

using ZelkorUtils::InternetConnectionController;

void NoInternetOverlay::Open(std::shared_ptr<ZelkorNavigation::Models::OverlayParams> params) {
  OverlayView::Open(std::move(params));
  // Dropped first so that a repeated Open does not leave two subscriptions.
  InternetConnectionController::StatusChanged.Unsubscribe(this, &NoInternetOverlay::OnStatusChanged);
  InternetConnectionController::StatusChanged.Subscribe(this, &NoInternetOverlay::OnStatusChanged);
}

void NoInternetOverlay::Close() {
  OverlayView::Close();
  InternetConnectionController::StatusChanged.Unsubscribe(this, &NoInternetOverlay::OnStatusChanged);
}

void NoInternetOverlay::OnDestroy() {
  // The monitor's event is static and outlives the overlay, so it must not keep a handler on a
  // destroyed object.
  InternetConnectionController::StatusChanged.Unsubscribe(this, &NoInternetOverlay::OnStatusChanged);
  OverlayView::OnDestroy();
}

void NoInternetOverlay::OnStatusChanged(bool hasConnection) {
  if (hasConnection) CloseThroughManager(*this);
}

}  // namespace Game::ZelkorTemplates::UI::Common::Scripts

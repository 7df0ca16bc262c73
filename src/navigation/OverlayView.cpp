/*
 * Runs the opening and closing of an overlay, with or without a scale animation. Both ways end in
 * the same two steps, FinishOpening and FinishClosing, called directly or by the tween when it
 * ends. The stored parameters link the two: the AnimationEnabled given at the opening also decides
 * how the overlay closes.
 */
#include "navigation/OverlayView.h"

#include "navigation/Nav.h"
#include "navigation/OverlayManager.h"
#include "navigation/detail/CloseButtonBinding.h"
#include "navigation/detail/ViewAnimations.h"

namespace ZelkorNavigation {

void OverlayView::SetCloseButtonElements(const std::vector<engine::GameObject*>& elements) {
  _closeButtonElements.assign(elements.begin(), elements.end());
}

void OverlayView::OpenOverlay(std::shared_ptr<Models::OverlayParams> params) {
  // Stored before params is moved away in the next line.
  OverlayParams = params;
  Open(std::move(params));
  SetCloseButtonVisibility(false);
  // An animated close leaves the view at the hidden scale, so an opening without animation needs
  // the full size restored here.
  detail::SetViewScale(*this, 1.0F);
  if (OverlayParams == nullptr || !OverlayParams->AnimationEnabled) {
    // A scale-out left from an earlier close would otherwise end later and deactivate the overlay
    // just opened.
    detail::KillViewTweens(*this);
    FinishOpening();
    return;
  }
  detail::SetViewScale(*this, detail::kHiddenScale);
  detail::ScaleIn(*this, [this] { FinishOpening(); });
}

void OverlayView::FinishOpening() {
  OnOpened();
  SetCloseButtonVisibility(true);
}

void OverlayView::Open(std::shared_ptr<Models::OverlayParams> params) {
  Initialize(std::move(params));
  InternalActivateContent();
}

void OverlayView::Close() {
  SetCloseButtonVisibility(false);
  if (OverlayParams == nullptr || !OverlayParams->AnimationEnabled) {
    // An unfinished scale-in must not report the opening of a closed overlay.
    detail::KillViewTweens(*this);
    FinishClosing();
    return;
  }
  detail::ScaleOut(*this, [this] { FinishClosing(); });
}

void OverlayView::FinishClosing() {
  GetGameObject().SetActive(false);
  OnClosed();
}

void OverlayView::CloseButtonClicked() {
  // Ignores clicks while the button is hidden, so a second click during the scale-out starts no
  // second close.
  if (!detail::IsCloseButtonShown(CloseButton.GetLive())) return;
  if (OverlayManager* manager = Nav::Overlay()) manager->Close();
}

void OverlayView::SetCloseButtonVisibility(bool willBeOpened) {
  detail::SetCloseButtonVisibility<OverlayView>(CloseButton.GetLive(), _closeButtonElements, willBeOpened, this,
                                                &OverlayView::CloseButtonClicked);
}

void OverlayView::OnDestroy() {
  // The tweens' end callbacks capture this and must not outlive the view.
  detail::KillViewTweens(*this);
  if (engine::Button* button = CloseButton.GetLive())
    button->OnClick.Unsubscribe(this, &OverlayView::CloseButtonClicked);
}

}  // namespace ZelkorNavigation

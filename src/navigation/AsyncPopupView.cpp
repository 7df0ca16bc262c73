/*
 * Runs a popup's preparation and shows the popup once its content is ready. OpenPopup starts the
 * wait timer and the content routine, and whichever ends first decides: the content leads through
 * OnContentInitialized to Show, directly or after the loading overlay's Closed event, while the
 * timer leads to ClosePopup. _contentInitialized separates these paths: while it is false a close
 * also stops the preparation, and Show does nothing.
 */
#include "navigation/AsyncPopupView.h"

#include <chrono>

#include "navigation/Nav.h"
#include "navigation/OverlayManager.h"
#include "runtime/CoroutineController.h"

namespace ZelkorNavigation {

using ZelkorCoroutine::CoroutineController;

namespace {

void StopIfRunning(const std::string& key) {
  // The stored keys are not cleared when a routine ends, so a key alone does not mean that its
  // routine still runs.
  if (!key.empty() && CoroutineController::IsCoroutineRunning(key)) CoroutineController::StopCoroutine(key);
}

}  // namespace

bool AsyncPopupView::OpenPopup(std::shared_ptr<Models::PopupParams> params) {
  _contentInitialized = false;
  _popupOpened = false;
  // A preparation left over from an earlier open would refuse the new routines' keys.
  StopPreparation();
  StopWaitingForOverlay();

  auto asyncParams = std::dynamic_pointer_cast<Models::AsyncPopupParams>(params);
  const bool callerIsAsync = asyncParams != nullptr;
  // Plain parameters are wrapped and null ones replaced, so PopupParams is not null for the rest
  // of this open.
  if (!callerIsAsync && params != nullptr) asyncParams = std::make_shared<Models::AsyncPopupParams>(*params, -1);
  if (asyncParams == nullptr) asyncParams = std::make_shared<Models::AsyncPopupParams>(std::string_view{});
  PopupParams = asyncParams;
  Initialize(asyncParams);

  if (!CheckRequiredConditions(callerIsAsync ? asyncParams : nullptr)) {
    Close();
    return false;
  }

  if (PopupParams->ShowLoadingOverlay) {
    if (OverlayManager* overlays = Nav::Overlay()) {
      overlays->Open(
          std::make_shared<Models::OverlayParams>(PopupParams->LoadingOverlayContentType, false, false, false));
    }
  }

  // With -1 there is no limit, since no time is later than MaxValue. With 10, an open at 12:00:00
  // is closed by the first check made after 12:00:10.
  _toBeClosedAt = PopupParams->WaitTimeInSeconds == -1
                      ? NavigationClock::MaxValue
                      : NavigationClock::UtcNow() + std::chrono::seconds(PopupParams->WaitTimeInSeconds);

  engine::Routine timer = WaitTimer();
  // The key is taken before the routine is moved away, and the timer is started before the
  // content, so OnContentInitialized can stop it however early it runs.
  _waitTimerCoroutine = timer.Identity().GeneratedKey();
  CoroutineController::StartCoroutine(std::move(timer), false);

  engine::Routine content = InitializeContent();
  _contentInitializationCoroutine = content.Identity().GeneratedKey();
  engine::Weak<AsyncPopupView> self(this);
  CoroutineController::StartCoroutine(std::move(content), false, [self](bool isStopped) {
    if (AsyncPopupView* view = self.GetLive()) view->OnContentInitialized(isStopped);
  });
  return true;
}

engine::Routine AsyncPopupView::WaitTimer() {
  while (true) {
    co_yield engine::WaitForSecondsRealtime{0.1F};
    if (NavigationClock::UtcNow() > _toBeClosedAt) {
      _log.Info("Waiting timer has finished. Closing popup!");
      ClosePopup();
      co_return;
    }
  }
}

engine::Routine AsyncPopupView::InitializeContent() { co_yield nullptr; }

bool AsyncPopupView::CheckRequiredConditions(const std::shared_ptr<Models::AsyncPopupParams>& /*params*/) {
  return true;
}

void AsyncPopupView::OnContentInitialized(bool isStopped) {
  if (isStopped) return;
  // The timer stops first: otherwise the limit could pass while the overlay is still closing, and
  // close a popup whose content is ready.
  StopIfRunning(_waitTimerCoroutine);
  _contentInitialized = true;

  OverlayManager* overlays = Nav::Overlay();
  const bool overlayShown = PopupParams != nullptr && PopupParams->ShowLoadingOverlay && overlays != nullptr &&
                            overlays->CompareActiveContentType(PopupParams->LoadingOverlayContentType);
  // Only our own loading overlay is waited for: another overlay that took its
  // place is not ours to close, and its close would never let this popup show.
  if (!overlayShown) {
    Show();
    return;
  }
  StopWaitingForOverlay();
  _overlayWaitedOn = overlays;
  // Subscribed before the close is requested, so that a Closed event raised inside Close is not
  // missed.
  overlays->Closed.Subscribe(this, &AsyncPopupView::OnOverlayClosed);
  overlays->Close();
}

void AsyncPopupView::OnOverlayClosed(const std::string& contentType) {
  if (PopupParams == nullptr || contentType != PopupParams->LoadingOverlayContentType) return;
  StopWaitingForOverlay();
  Show();
}

void AsyncPopupView::Show() {
  // A close during the wait for the overlay clears this flag, so the overlay's later Closed event
  // does not bring the popup back.
  if (!_contentInitialized) return;
  Open(std::shared_ptr<Models::PopupParams>(PopupParams));
  SetCloseButtonVisibility(false);
  OpeningAnimation();
}

void AsyncPopupView::StopWaitingForOverlay() {
  if (OverlayManager* overlays = _overlayWaitedOn.Get()) {
    overlays->Closed.Unsubscribe(this, &AsyncPopupView::OnOverlayClosed);
  }
  _overlayWaitedOn.Reset();
}

void AsyncPopupView::StopPreparation() {
  StopIfRunning(_contentInitializationCoroutine);
  StopIfRunning(_waitTimerCoroutine);
}

void AsyncPopupView::CloseLoadingOverlay() {
  // Close the loading overlay only: an unrelated overlay stays up.
  OverlayManager* overlays = Nav::Overlay();
  if (overlays != nullptr && PopupParams != nullptr && PopupParams->ShowLoadingOverlay &&
      overlays->CompareActiveContentType(PopupParams->LoadingOverlayContentType)) {
    overlays->Close();
  }
}

void AsyncPopupView::ClosePopup() {
  // Once the content is ready, the timer has been stopped and our loading overlay asked to close,
  // so only the popup itself is left.
  if (!_contentInitialized) {
    StopPreparation();
    CloseLoadingOverlay();
  }
  Close();
  _contentInitialized = false;
}

void AsyncPopupView::ClosePopupNow() {
  if (!_contentInitialized) {
    StopPreparation();
    CloseLoadingOverlay();
  }
  _contentInitialized = false;
  PopupView::ClosePopupNow();
}

void AsyncPopupView::OnOpened() {
  PopupView::OnOpened();
  _popupOpened = true;
}

void AsyncPopupView::CloseButtonClicked() {
  // Set by OnOpened and cleared by OpenPopup, so clicks during the preparation and the opening
  // animation are dropped.
  if (!_popupOpened) return;
  PopupView::CloseButtonClicked();
}

void AsyncPopupView::OnDestroy() {
  StopPreparation();
  StopWaitingForOverlay();
  PopupView::OnDestroy();
}

}  // namespace ZelkorNavigation

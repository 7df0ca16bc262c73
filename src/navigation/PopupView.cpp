/*
 * Runs the life of one popup from activation through its scale tweens to the opened and closed
 * reports. OpenPopup and RestorePopup activate the content, hide the close button and start the
 * scale-in, whose completion shows the button. Closing hides the button first and deactivates the
 * object when the scale-out ends, while ClosePopupNow does both at once.
 */
#include "navigation/PopupView.h"

#include "navigation/Nav.h"
#include "navigation/PopupManager.h"
#include "navigation/detail/CloseButtonBinding.h"
#include "navigation/detail/ViewAnimations.h"

namespace ZelkorNavigation {

void PopupView::SetCloseButtonElements(const std::vector<engine::GameObject*>& elements) {
  _closeButtonElements.assign(elements.begin(), elements.end());
}

bool PopupView::OpenPopup(std::shared_ptr<Models::PopupParams> params) {
  Open(std::move(params));
  SetCloseButtonVisibility(false);
  OpeningAnimation();
  return true;
}

bool PopupView::RestorePopup(std::any info) {
  Restore(std::move(info));
  SetCloseButtonVisibility(false);
  OpeningAnimation();
  return true;
}

void PopupView::Restore(std::any /*info*/) { InternalActivateContent(); }

void PopupView::Open(std::shared_ptr<Models::PopupParams> params) {
  Initialize(std::move(params));
  InternalActivateContent();
}

void PopupView::ClosePopup() { Close(); }

void PopupView::ClosePopupNow() {
  // An unfinished tween must not report an opening or a second close later.
  detail::KillViewTweens(*this);
  SetCloseButtonVisibility(false);
  GetGameObject().SetActive(false);
  OnClosed();
}

void PopupView::Close() {
  SetCloseButtonVisibility(false);
  ClosingAnimation();
}

void PopupView::CloseButtonClicked() {
  if (!detail::IsCloseButtonShown(CloseButton.GetLive())) return;
  // The request goes through the manager instead of calling Close here; without a manager the
  // click does nothing.
  if (PopupManager* manager = Nav::Popup()) manager->Close();
}

void PopupView::OpeningAnimation() {
  detail::ScaleIn(*this, [this] {
    OnOpened();
    SetCloseButtonVisibility(true);
  });
}

void PopupView::ClosingAnimation() {
  // ScaleOut first kills a running opening tween, so a popup closed halfway never reaches OnOpened
  // and its close button stays hidden.
  detail::ScaleOut(*this, [this] {
    GetGameObject().SetActive(false);
    OnClosed();
  });
}

void PopupView::SetCloseButtonVisibility(bool willBeOpened) {
  // Without a live close button the helper returns early, so the elements keep their active state
  // as well.
  detail::SetCloseButtonVisibility<PopupView>(CloseButton.GetLive(), _closeButtonElements, willBeOpened, this,
                                              &PopupView::CloseButtonClicked);
}

void PopupView::OnDestroy() {
  detail::KillViewTweens(*this);
  if (engine::Button* button = CloseButton.GetLive()) button->OnClick.Unsubscribe(this, &PopupView::CloseButtonClicked);
}

}  // namespace ZelkorNavigation

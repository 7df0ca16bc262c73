/*
 * Links the popup's button to the store page for as long as the popup exists.
 */
#include "game/screens/common/UpdateRequiredPopup.h"

#include "engine/ui/Button.h"
#include "gm/ZelGm.h"

namespace Game::ZelkorTemplates::UI::Common::Scripts {

void UpdateRequiredPopup::Awake() {
  if (engine::Button* ok = _okButton.Get()) ok->OnClick.Subscribe(this, &UpdateRequiredPopup::OnOkButtonClicked);
}

void UpdateRequiredPopup::OnDestroy() {
  if (engine::Button* ok = _okButton.Get()) ok->OnClick.Unsubscribe(this, &UpdateRequiredPopup::OnOkButtonClicked);
  PopupView::OnDestroy();
}

// Nothing here closes the popup, so the notice isn't dismissed by the press itself.
void UpdateRequiredPopup::OnOkButtonClicked() { ZelkorGM::ZelGm::OpenStorePage(); }

}  // namespace Game::ZelkorTemplates::UI::Common::Scripts

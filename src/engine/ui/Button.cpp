/*
 * Turns left-button pointer clicks into Click, which raises OnClick only while the button is
 * interactable.
 */
#include "engine/ui/Button.h"

#include "engine/ui/PointerEventData.h"

namespace engine {

void Button::Click() {
  if (!IsInteractable()) return;
  OnClick.Raise();
}

void Button::OnPointerClick(PointerEventData& eventData) {
  if (eventData.Button() != PointerButton::Left) return;
  Click();
}

}  // namespace engine

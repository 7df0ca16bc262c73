#pragma once
// A clickable control: OnClick is raised when a press that began on the
// button is released over it, while the button is interactable.

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
 public:
  /// Raised on every click; subscribe by (object, member) or with a lambda token.
  Event<> OnClick;

  /// Clicks the button from code: raises OnClick when it is active and interactable.
  void Click();

  void OnPointerClick(PointerEventData& eventData) override;
};

}  // namespace engine

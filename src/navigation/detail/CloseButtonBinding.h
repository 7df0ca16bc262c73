#pragma once
// The close button of an overlay or popup and the objects shown and hidden
// with it. While shown, the button's clicks reach the view's handler; while
// hidden, the button's object is inactive and no handler is subscribed.

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"

namespace ZelkorNavigation::detail {

/// Shows (subscribing handler to the button's clicks once) or hides (unsubscribing) the button and elements.
template <class View>
void SetCloseButtonVisibility(engine::Button* button, const std::vector<engine::Weak<engine::GameObject>>& elements,
                              bool visible, View* view, void (View::*handler)()) {
  if (button == nullptr) return;
  for (const auto& element : elements) {
    if (engine::GameObject* obj = element.GetLive()) obj->SetActive(visible);
  }
  button->GetGameObject().SetActive(visible);
  button->OnClick.Unsubscribe(view, handler);
  if (visible) button->OnClick.Subscribe(view, handler);
}

/// True when the button exists and its object is active.
inline bool IsCloseButtonShown(const engine::Button* button) {
  return button != nullptr && button->GetGameObject().ActiveInHierarchy() && !button->IsDestroyPending();
}

}  // namespace ZelkorNavigation::detail

/*
 * Tracks one press from pointer down to release or exit and decides itself whether it counts as a
 * click. Each handler calls the base button first, then updates the two flags and the scale tween.
 */
#include "game/screens/common/ZelButton.h"

#include "engine/core/GameObject.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/PointerEventData.h"

namespace Game::ZelkorTemplates::UI::Common::Scripts {

void ZelButton::OnPointerDown(engine::PointerEventData& eventData) {
  Button::OnPointerDown(eventData);
  if (eventData.Button() != engine::PointerButton::Left || !IsInteractable()) return;
  isPressed = true;
  TweenScale(kPressedScale);
}

void ZelButton::OnPointerUp(engine::PointerEventData& eventData) {
  Button::OnPointerUp(eventData);
  if (!isPressed) return;
  // A finger lifted after sliding off has not had its exit yet, so the hit under it decides too.
  const bool over = isTargeted && IsUnderPointer(eventData);
  // Ends the press before clicking, so click listeners that disable or reuse the button find it
  // already released.
  EndInteraction();
  if (over) Click();
}

void ZelButton::OnPointerEnter(engine::PointerEventData& eventData) {
  Button::OnPointerEnter(eventData);
  isTargeted = true;
}

void ZelButton::OnPointerExit(engine::PointerEventData& eventData) {
  Button::OnPointerExit(eventData);
  isTargeted = false;
  // The press ends here for good: sliding back and releasing over the button doesn't click.
  EndInteraction();
}

void ZelButton::OnPointerClick(engine::PointerEventData& /*eventData*/) {}

void ZelButton::OnDisable() {
  Button::OnDisable();
  isTargeted = false;
  if (isPressed) {
    isPressed = false;
    _scaleTween.Kill();
    // Snaps instead of tweening, so a button disabled during a press comes back at full size.
    GetTransform().SetLocalScale(glm::vec3(1.0F));
  }
}

void ZelButton::EndInteraction() {
  if (!isPressed) return;
  isPressed = false;
  TweenScale(1.0F);
}

void ZelButton::TweenScale(float scale) {
  // Press and release share one tween, so a fast tap turns around from the current scale.
  _scaleTween.Kill();
  _scaleTween = engine::TransformTweens::DOScale(GetTransform(), glm::vec3(scale), kScaleSeconds).SetUpdate(true);
}

bool ZelButton::IsUnderPointer(const engine::PointerEventData& eventData) const {
  const engine::GameObject* hit = eventData.PointerCurrentRaycast().HitObject.Get();
  return hit != nullptr && hit->GetTransform().IsChildOf(GetTransform());
}

}  // namespace Game::ZelkorTemplates::UI::Common::Scripts

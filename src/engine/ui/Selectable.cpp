/*
 * Turns pointer events and interactable switches into one selection state and shows it as a tint
 * on the target graphic. The handlers record whether a pointer is down or inside, and CurrentState
 * derives the state from those flags on demand. ApplyState stores the state shown and sets up a
 * fade, which Update advances frame by frame. Equal _tintFrom and _tintTo mean that no fade is
 * running.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Selectable::Awake() { RectTransform::Require(GetGameObject()); }

void Selectable::OnEnable() { ApplyState(true); }

void Selectable::OnDisable() {
  // A control disabled while held or hovered must not come back in that state.
  _pointerDown = false;
  _pointerInside = false;
  if (Graphic* g = TargetGraphic(); g != nullptr && _transition == SelectableTransition::ColorTint) {
    g->SetTint(glm::vec4(1.0F));
  }
}

void Selectable::SetInteractable(bool interactable) {
  if (_interactable == interactable) return;
  _interactable = interactable;
  // Otherwise switching the control back on during the same hold would show it pressed. The inside
  // flag stays, so it can return as highlighted.
  if (!interactable) _pointerDown = false;
  ApplyState(true);
}

bool Selectable::IsInteractable() const {
  if (!_interactable || !IsActiveAndEnabled()) return false;
  for (const Transform* t = &GetTransform(); t != nullptr; t = t->Parent()) {
    const auto* group = t->GetGameObject().GetComponent<CanvasGroup>();
    if (group == nullptr || !group->Enabled()) continue;
    if (!group->Interactable()) return false;
    // A group that ignores its parents still has its own say above, then hides the groups further
    // up.
    if (group->IgnoreParentGroups()) break;
  }
  return true;
}

Graphic* Selectable::TargetGraphic() const {
  if (Graphic* g = _targetGraphic.GetLive()) return g;
  return GetGameObject().GetComponent<Graphic>();
}

bool Selectable::IsPressed() const { return _pointerDown && _pointerInside && IsInteractable(); }

// The order sets the priority: disabled hides pressed, and pressed hides highlighted. Dragging a
// held pointer off gives Normal, and dragging it back gives Pressed again, because leaving does
// not clear _pointerDown.
SelectionState Selectable::CurrentState() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (IsPressed()) return SelectionState::Pressed;
  if (_pointerInside) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

glm::vec4 Selectable::TintFor(SelectionState state) const {
  glm::vec4 c = _colors.NormalColor;
  switch (state) {
    case SelectionState::Normal:
      break;
    case SelectionState::Highlighted:
      c = _colors.HighlightedColor;
      break;
    case SelectionState::Pressed:
      c = _colors.PressedColor;
      break;
    case SelectionState::Disabled:
      c = _colors.DisabledColor;
      break;
  }
  return c * _colors.ColorMultiplier;
}

void Selectable::ApplyState(bool instant) {
  _shownState = CurrentState();
  if (_transition != SelectableTransition::ColorTint) return;
  Graphic* g = TargetGraphic();
  if (g == nullptr) return;
  // Starting from the tint on screen lets a fade interrupted halfway go on without a jump.
  _tintFrom = g->Tint();
  _tintTo = TintFor(_shownState);
  _fadeElapsed = 0.0F;
  if (instant || _colors.FadeDuration <= 0.0F) {
    _tintFrom = _tintTo;
    g->SetTint(_tintTo);
  }
}

void Selectable::Update() {
  // Interactable can change from outside (a CanvasGroup above), so the state is checked every frame.
  if (CurrentState() != _shownState) ApplyState(false);
  if (_transition != SelectableTransition::ColorTint || _tintFrom == _tintTo) return;
  Graphic* g = TargetGraphic();
  if (g == nullptr) return;
  _fadeElapsed += World::Current().GetTime().UnscaledDeltaTime();
  const float t = std::clamp(_fadeElapsed / _colors.FadeDuration, 0.0F, 1.0F);
  g->SetTint(_tintFrom + (_tintTo - _tintFrom) * t);
  // Ends the fade, so later frames return early and leave the graphic's tint alone.
  if (t >= 1.0F) _tintFrom = _tintTo;
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
  if (eventData.Button() != PointerButton::Left || !IsInteractable()) return;
  _pointerDown = true;
  ApplyState(false);
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
  // Unlike a press, a release is handled even when the control is not interactable, so the held
  // flag cannot stick.
  if (eventData.Button() != PointerButton::Left) return;
  _pointerDown = false;
  ApplyState(false);
}

void Selectable::OnPointerEnter(PointerEventData& /*eventData*/) {
  _pointerInside = true;
  ApplyState(false);
}

void Selectable::OnPointerExit(PointerEventData& /*eventData*/) {
  _pointerInside = false;
  ApplyState(false);
}

}  // namespace engine

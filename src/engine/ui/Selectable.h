#pragma once
// Base of interactive controls: an interactable switch and a state
// (normal, highlighted, pressed, disabled) shown as a tint of the target
// graphic. A selectable is interactable when its own switch is on and no
// CanvasGroup above it turns interaction off. It is pressed while a pointer
// that went down on it is held and over it.

#include "engine/core/Object.h"
#include "engine/ui/ColorBlock.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/Graphic.h"

namespace engine {

/// What a selectable shows.
enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Disabled = 3 };
/// How a selectable shows its state.
enum class SelectableTransition { None = 0, ColorTint = 1 };

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
 public:
  /// The control's own interactable switch (default on).
  bool Interactable() const { return _interactable; }
  /// Turns the control on or off; the tint follows at once.
  void SetInteractable(bool interactable);
  /// True when the switch is on, the component active and enabled and no CanvasGroup above blocks interaction.
  bool IsInteractable() const;

  /// How the state is shown (default ColorTint).
  SelectableTransition Transition() const { return _transition; }
  void SetTransition(SelectableTransition transition) { _transition = transition; }
  /// The tints per state.
  const ColorBlock& Colors() const { return _colors; }
  void SetColors(const ColorBlock& colors) { _colors = colors; }
  /// The graphic that is tinted; by default the graphic on the same object.
  Graphic* TargetGraphic() const;
  void SetTargetGraphic(Graphic* graphic) { _targetGraphic = graphic; }

  /// The state shown now.
  SelectionState CurrentState() const;
  /// True while a pointer that pressed the control is held over it.
  bool IsPressed() const;
  /// True while a pointer is over the control or one of its children.
  bool IsPointerInside() const { return _pointerInside; }

  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;
  void OnPointerEnter(PointerEventData& eventData) override;
  void OnPointerExit(PointerEventData& eventData) override;

 protected:
  Selectable() = default;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void ApplyState(bool instant);
  glm::vec4 TintFor(SelectionState state) const;

  ColorBlock _colors;
  Weak<Graphic> _targetGraphic;
  glm::vec4 _tintFrom{1.0F};
  glm::vec4 _tintTo{1.0F};
  float _fadeElapsed = 0.0F;
  SelectionState _shownState = SelectionState::Normal;
  SelectableTransition _transition = SelectableTransition::ColorTint;
  bool _interactable = true;
  bool _pointerDown = false;
  bool _pointerInside = false;
};

}  // namespace engine

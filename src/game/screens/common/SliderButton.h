#pragma once
// A two-state switch: a knob that slides between an "on" and an "off" place
// over a fill that grows to full when on and empties when off.
//
// Every apply of a state, the instant one of Initialize included, raises
// OnClicked and then OnSwitchedOn or OnSwitchedOff; wire a setting to the
// last two (the click list fires for both states). Clicks and SwitchState
// animate (knob 0.5 s, fill 0.58 s, real time). Main thread only.

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

namespace engine {
class Button;
class GameObject;
class Image;
class RectTransform;
}  // namespace engine

namespace Game::ZelkorTemplates::UI::Common::Scripts {

class SliderButton : public engine::Component {
 public:
  /// Seconds of the knob's slide.
  static constexpr float KnobSeconds = 0.5F;
  /// Seconds of the fill's change.
  static constexpr float FillSeconds = 0.58F;

  // Editor-set references.
  /// The fill image (Filled) that is full when on.
  engine::Image* _activeImage = nullptr;
  /// Where the knobs stand when on and when off (their horizontal positions are used).
  engine::RectTransform* _enabledTargetPosition = nullptr;
  engine::RectTransform* _disabledTargetPosition = nullptr;
  /// The knob shown when on, and the one shown when off.
  engine::RectTransform* _enabledKnob = nullptr;
  engine::RectTransform* _disabledKnob = nullptr;
  /// The control whose clicks switch the state (optional).
  engine::Weak<engine::Button> _button;
  /// The state (true unless set otherwise).
  bool _isEnabled = true;

  /// Raised at every apply, before the state's own event.
  engine::Event<> OnClicked;
  /// Raised when the state applied is on.
  engine::Event<> OnSwitchedOn;
  /// Raised when the state applied is off.
  engine::Event<> OnSwitchedOff;

  /// Stores the state and applies it at once.
  void Initialize(bool isEnabled = true);
  /// Flips the state and applies it animated (what a click does).
  void SwitchState();
  /// The current state.
  bool IsEnabled() const { return _isEnabled; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Apply(bool instant);

  engine::Tween _knobTween;
  engine::Tween _fillTween;
};

}  // namespace Game::ZelkorTemplates::UI::Common::Scripts

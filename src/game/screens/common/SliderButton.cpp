/*
 * Keeps a boolean state and shows it through two knobs and a fill image. Initialize and
 * SwitchState both set the state and end in Apply, which swaps the visible knob, raises the events
 * and then moves the graphics, either at once or with two tweens.
 */
#include "game/screens/common/SliderButton.h"

#include <array>

#include "engine/core/GameObject.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace Game::ZelkorTemplates::UI::Common::Scripts {

void SliderButton::Awake() {
  if (engine::Button* button = _button.Get()) button->OnClick.Subscribe(this, &SliderButton::SwitchState);
}

void SliderButton::OnDestroy() {
  // The tween callbacks hold raw pointers to the knobs and the image, so they must stop before
  // those objects can go away.
  _knobTween.Kill();
  _fillTween.Kill();
  if (engine::Button* button = _button.Get()) button->OnClick.Unsubscribe(this, &SliderButton::SwitchState);
}

void SliderButton::Initialize(bool isEnabled) {
  _isEnabled = isEnabled;
  Apply(true);
}

void SliderButton::SwitchState() {
  _isEnabled = !_isEnabled;
  Apply(false);
}

void SliderButton::Apply(bool instant) {
  if (_enabledKnob != nullptr) _enabledKnob->GetGameObject().SetActive(_isEnabled);
  if (_disabledKnob != nullptr) _disabledKnob->GetGameObject().SetActive(!_isEnabled);
  // Listeners run before the graphics move, so they already see the new IsEnabled but the old knob
  // position and fill.
  OnClicked.Raise();
  if (_isEnabled) {
    OnSwitchedOn.Raise();
  } else {
    OnSwitchedOff.Raise();
  }

  const engine::RectTransform* target = _isEnabled ? _enabledTargetPosition : _disabledTargetPosition;
  const float fill = _isEnabled ? 1.0F : 0.0F;
  const std::array<engine::RectTransform*, 2> knobs{_enabledKnob, _disabledKnob};
  // A quick second click replaces the running tweens; otherwise old and new would write the same
  // positions and fill.
  _knobTween.Kill();
  _fillTween.Kill();
  if (instant) {
    if (target != nullptr) {
      for (engine::RectTransform* knob : knobs) {
        // Only x comes from the target; each knob keeps its own height.
        if (knob != nullptr) knob->SetAnchoredPosition({target->AnchoredPosition().x, knob->AnchoredPosition().y});
      }
    }
    if (_activeImage != nullptr) _activeImage->SetFillAmount(fill);
    return;
  }
  auto& tweens = engine::Tweens::Manager();
  if (target != nullptr && _enabledKnob != nullptr) {
    // One tween drives both knobs from the shown knob's place, so they stay together.
    engine::RectTransform* lead = _isEnabled ? _enabledKnob : _disabledKnob;
    // The start is read from the knob itself, so a switch halfway through a slide continues from
    // there instead of jumping to an end.
    _knobTween = tweens
                     .To<float>([lead] { return lead->AnchoredPosition().x; },
                                [knobs](float x) {
                                  for (engine::RectTransform* knob : knobs) {
                                    if (knob != nullptr) knob->SetAnchoredPosition({x, knob->AnchoredPosition().y});
                                  }
                                },
                                target->AnchoredPosition().x, KnobSeconds)
                     .SetUpdate(true)
                     .SetTarget(this);
  }
  // Independent of the knobs: the fill still animates when a target or knob is unset.
  if (_activeImage != nullptr) {
    engine::Image* image = _activeImage;
    _fillTween = tweens
                     .To<float>([image] { return image->FillAmount(); }, [image](float v) { image->SetFillAmount(v); },
                                fill, FillSeconds)
                     .SetUpdate(true)
                     .SetTarget(this);
  }
}

}  // namespace Game::ZelkorTemplates::UI::Common::Scripts

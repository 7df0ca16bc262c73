#pragma once
// A button that acts on release: a press shrinks it a little, and releasing
// the pointer while it is still over the button clicks it once. Releasing
// elsewhere, or sliding off before the release, lets it go without a click.
// The toolkit's own tap-click is ignored, so a tap never clicks twice.

#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"

namespace Game::ZelkorTemplates::UI::Common::Scripts {

class ZelButton : public engine::Button {
 public:
  /// Scale of a pressed button.
  static constexpr float kPressedScale = 0.9F;
  /// Seconds of the press and release scale tweens (real time).
  static constexpr float kScaleSeconds = 0.2F;

  /// True while a pointer is over the button.
  bool isTargeted = false;
  /// True between an accepted press and the end of the interaction.
  bool isPressed = false;

  void OnPointerDown(engine::PointerEventData& eventData) override;
  void OnPointerUp(engine::PointerEventData& eventData) override;
  void OnPointerEnter(engine::PointerEventData& eventData) override;
  void OnPointerExit(engine::PointerEventData& eventData) override;
  /// Does nothing: the click happens on release.
  void OnPointerClick(engine::PointerEventData& eventData) override;

 protected:
  void OnDisable() override;

 private:
  void EndInteraction();
  void TweenScale(float scale);
  /// True when the pointer's current hit is this button or one of its children.
  bool IsUnderPointer(const engine::PointerEventData& eventData) const;

  engine::Tween _scaleTween;
};

}  // namespace Game::ZelkorTemplates::UI::Common::Scripts

#pragma once
// The tints a selectable gives its target graphic in each state.

#include <glm/vec4.hpp>

namespace engine {

struct ColorBlock {
  /// Tint when idle.
  glm::vec4 NormalColor{1.0F, 1.0F, 1.0F, 1.0F};
  /// Tint while the pointer is over it.
  glm::vec4 HighlightedColor{0.961F, 0.961F, 0.961F, 1.0F};
  /// Tint while pressed (the pressed look).
  glm::vec4 PressedColor{0.784F, 0.784F, 0.784F, 1.0F};
  /// Tint while not interactable.
  glm::vec4 DisabledColor{0.784F, 0.784F, 0.784F, 0.502F};
  /// Multiplies every tint.
  float ColorMultiplier = 1.0F;
  /// Seconds of real time a change of tint takes (0: at once).
  float FadeDuration = 0.1F;
};

}  // namespace engine

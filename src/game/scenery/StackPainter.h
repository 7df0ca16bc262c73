#pragma once
// Colours the full logs of the running stack along its gradient from the
// front of the stack (0) to the back (1) whatever its length, each colour
// pushed just far enough in lightness to stand out from every track colour
// of the level (MinContrast, judged on the colours as the scene lights them). Repaints when the stack's full logs change.
// Main thread only.

#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Gradient;
class Scene;
}  // namespace engine

namespace CpiTemplate::Game::Scripts {

class LogBehaviour;
class StackController;

class StackPainter : public engine::Component {
 public:
  /// Least luminance contrast of a log against a track: well above the 1.5:1 the eye needs, so a log never
  /// melts into a track of a similar hue, whatever the shading.
  static constexpr float MinContrast = 1.9F;
  /// Strength of the light on the tops of logs and tracks in the game scene (sky ambient plus the sun at 50°):
  /// contrast is judged on the colours as lit, where the brightest channels saturate.
  static constexpr float TopLight = 1.45F;

  /// Colour of the log at index (0: front) of count full logs.
  static glm::vec4 LogColor(const engine::Gradient& gradient, int index, int count, std::span<const glm::vec4> tracks);
  /// Main colours of the tracks of the scene (main and booster paths).
  static std::vector<glm::vec4> TrackColors(engine::Scene& scene);

 protected:
  void LateUpdate() override;

 private:
  engine::Weak<StackController> _stack;
  std::vector<glm::vec4> _tracks;
  std::vector<const LogBehaviour*> _painted;
};

}  // namespace CpiTemplate::Game::Scripts

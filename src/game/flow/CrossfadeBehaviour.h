#pragma once
// The full-screen fade that hides a level change: BeginTransition fades its
// image in over CrossfadeIn seconds and reports when the screen is covered;
// EndTransition fades it out again, over CrossfadeOut times the alpha it
// starts from (so a fade-out from half cover takes half the time), and then
// deactivates the fade. Both run on real time. One fade lives at a time.

#include <functional>

#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Image;
}

namespace CpiTemplate::Game::Scripts {

class CrossfadeBehaviour : public engine::Component {
 public:
  /// The one live fade, or nullptr.
  static CrossfadeBehaviour* Instance() { return _instance.Get(); }

  /// Seconds of the fade-in (real time).
  float CrossfadeIn = 0.35F;
  /// Seconds of a full fade-out (real time).
  float CrossfadeOut = 0.45F;

  /// The image on this object, fetched (and its open and close colours set) on first use.
  engine::Image* Image();
  /// Covers the screen; transitionActiveCallback runs once it is covered.
  void BeginTransition(std::function<void()> transitionActiveCallback = {});
  /// Uncovers the screen; transitionCompleteCallback runs once it is uncovered and the fade is hidden.
  void EndTransition(std::function<void()> transitionCompleteCallback = {});

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void KillRunningFade();
  static void FadeTo(engine::Image& image, glm::vec4 color, float seconds, std::function<void()> onComplete);

  static inline engine::Weak<CrossfadeBehaviour> _instance;
  engine::Weak<engine::Image> _image;
  glm::vec4 _openColor{0.0F, 0.0F, 0.0F, 1.0F};
  glm::vec4 _closeColor{0.0F};
  bool _triggered = false;
};

}  // namespace CpiTemplate::Game::Scripts

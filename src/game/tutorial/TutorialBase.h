#pragma once
// One on-screen hint: an animated hand with an optional line of text, shown
// until the player does what it shows. Hints animate on real time, so they
// keep moving while the game is frozen.

#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {
class Text;
}

namespace CpiTemplate::Game::Scripts {

class TutorialBase : public engine::Component {
 public:
  using Completion = std::function<void()>;

  // Scene values.
  engine::GameObject* HandImage = nullptr;
  engine::Text* Text = nullptr;

  /// Stored by Animate.
  float SpeedMultiplier = 1.0F;
  /// The player has done the hinted action.
  bool IsClicked = false;

  /// Shows the hint and animates its hand; onComplete runs once the player acted.
  virtual void Animate(Completion onComplete, const std::string& text, float speedMultiplier);
  /// Marks the hint done.
  virtual void OnFinish() { IsClicked = true; }

 protected:
  /// The shared part: show, set the text, and finish once IsClicked turns true.
  void AnimateBase(Completion onComplete, const std::string& text);
};

/// Pulses the hand until the player taps: the first pointer down, or, when the finger is already on the
/// screen as the hint appears (the frozen "RELEASE TO FLY" of a stack launched while held), its release.
class TapTutorial : public TutorialBase {
 public:
  glm::vec3 _initialScale{1.0F};
  void Animate(Completion onComplete, const std::string& text, float speedMultiplier) override;
  /// True while the hint waits for the finger that was down when it appeared to lift.
  bool WaitsForRelease() const { return _waitsForRelease; }

 protected:
  void OnDestroy() override;

 private:
  void OnPointerDown(glm::vec2 position);
  void OnPointerUp();
  void Unsubscribe();

  bool _waitsForRelease = false;
};

/// Shrinks the hand and grows the hold point in a loop until the first pointer down.
class HoldTutorial : public TutorialBase {
 public:
  engine::GameObject* holdPoint = nullptr;  // NOLINT(readability-identifier-naming)
  glm::vec3 _initialScale{1.0F};
  void Animate(Completion onComplete, const std::string& text, float speedMultiplier) override;

 protected:
  void OnDestroy() override;

 private:
  void OnPointerDown(glm::vec2 position);
};

/// Moves the hand along a path of points until the first drag begins.
class DragTutorial : public TutorialBase {
 public:
  std::vector<engine::Transform*> _pathTransforms;
  void Animate(Completion onComplete, const std::string& text, float speedMultiplier) override;

 protected:
  void OnDestroy() override;

 private:
  void OnDragBegin(glm::vec3 position);
};

}  // namespace CpiTemplate::Game::Scripts

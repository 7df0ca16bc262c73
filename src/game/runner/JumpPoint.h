#pragma once
// A trigger near a hill top that asks the stack to launch when the leading
// log touches it; the stack computes the launch and uses the point up.

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {
class Collider;
}

namespace CpiTemplate::Game::Scripts {

class LogBehaviour;

class JumpPoint : public engine::Component {
 public:
  /// Unused launch constant kept with the point's data.
  static constexpr float JumpForce = 40.0F;

  // Template values.
  bool _finishJump = false;
  bool _forceJump = false;
  float _power = 1.0F;

  /// True until the stack uses the point.
  bool IsEnabled = true;
  /// Launch velocity multiplier.
  float Power() const { return _power; }
  /// This jump launches the stack into the finish.
  bool FinishJump() const { return _finishJump; }
  /// The jump happens whatever the stack's direction (finish jumps always are).
  bool ForceJump() const { return _forceJump || _finishJump; }

  void Activate() { IsEnabled = true; }
  void Deactivate() { IsEnabled = false; }

  /// Raised when the leading log touches an enabled jump point.
  static inline engine::Event<LogBehaviour*, JumpPoint*> JumpPointEnter;

 protected:
  void Awake() override;
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  engine::Collider* _collider = nullptr;
};

}  // namespace CpiTemplate::Game::Scripts

#pragma once
// Launches batches of confetti particle systems, each batch after a delay.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"

namespace engine {
class ParticleSystem;
}

namespace CpiTemplate::Game::Scripts {

struct ConfettiBatch {
  std::vector<engine::ParticleSystem*> Confettis;
  /// Seconds of game time before this batch plays.
  float Delay = 0.0F;
};

class ConfettiBehaviour : public engine::Component {
 public:
  std::vector<ConfettiBatch> _batches;
  float _delayAfterSequence = 0.0F;

  static inline engine::Event<> LaunchBegin;
  static inline engine::Event<> LaunchEnd;
  /// True when a launcher listens.
  static bool SceneHasConfetti() { return !LaunchBegin.Empty(); }
  /// Starts every enabled launcher.
  static void Launch() {
    if (SceneHasConfetti()) LaunchBegin.Raise();
  }

 protected:
  void OnEnable() override { LaunchBegin.Subscribe(this, &ConfettiBehaviour::OnLaunchBegin); }
  void OnDisable() override { LaunchBegin.Unsubscribe(this, &ConfettiBehaviour::OnLaunchBegin); }

 private:
  void OnLaunchBegin();
  engine::Routine LaunchRoutine();
  engine::RoutineHandle _confettiRoutine;
};

}  // namespace CpiTemplate::Game::Scripts

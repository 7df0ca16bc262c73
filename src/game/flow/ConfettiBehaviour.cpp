/*
 * Plays confetti batches one after another in a routine started by the static LaunchBegin event,
 * then raises LaunchEnd.
 */
#include "game/flow/ConfettiBehaviour.h"

#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"

namespace CpiTemplate::Game::Scripts {

void ConfettiBehaviour::OnLaunchBegin() {
  auto& routines = engine::World::Current().GetRoutines();
  // A new launch replaces a running one, which then never reaches its LaunchEnd.
  routines.Stop(_confettiRoutine);
  _confettiRoutine = routines.Start(LaunchRoutine(), this);
}

engine::Routine ConfettiBehaviour::LaunchRoutine() {
  for (const ConfettiBatch& batch : _batches) {
    // Delays add up: with 0.5 and 0.3, the second batch plays after 0.8 s.
    if (batch.Delay > 0.01F) co_yield engine::WaitForSeconds{batch.Delay};
    for (engine::ParticleSystem* p : batch.Confettis) {
      if (p == nullptr) continue;
      p->Stop();
      p->Clear();
      p->Play();
    }
  }
  if (_delayAfterSequence > 0.01F) co_yield engine::WaitForSeconds{_delayAfterSequence};
  LaunchEnd.Raise();
}

}  // namespace CpiTemplate::Game::Scripts

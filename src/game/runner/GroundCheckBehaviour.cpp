#include "game/runner/GroundCheckBehaviour.h"

#include "engine/core/GameObject.h"
#include "game/finish/FinishController.h"
#include "game/runner/LeaderLogBehaviour.h"

namespace CpiTemplate::Game::Scripts {

// Reaching the finish leaves the check armed until a zone decides the level: the stack may still miss
// the ramp.
void GroundCheckBehaviour::Awake() {
  FinishController::FinishSequenceCompleted.Subscribe(this, &GroundCheckBehaviour::OnFinishSequenceCompleted);
}

void GroundCheckBehaviour::OnDestroy() {
  FinishController::FinishSequenceCompleted.Unsubscribe(this, &GroundCheckBehaviour::OnFinishSequenceCompleted);
}

void GroundCheckBehaviour::OnFinishSequenceCompleted(int /*multiplier*/) { _gameEnded = true; }

void GroundCheckBehaviour::Update() {
  if (_gameEnded || _logReached || _leader == nullptr) return;
  if (_leader->GetTransform().Position().y <= GetTransform().Position().y) {
    _logReached = true;
    OnGroundEnter.Raise();
  }
}

}  // namespace CpiTemplate::Game::Scripts

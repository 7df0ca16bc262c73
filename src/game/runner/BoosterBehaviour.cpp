#include "game/runner/BoosterBehaviour.h"

#include "game/runner/BoosterFollowMovementBehaviour.h"
#include "game/runner/LeaderLogBehaviour.h"
#include "game/runner/StackController.h"

namespace CpiTemplate::Game::Scripts {

void BoosterBehaviour::Initialize() {
  ScheduleLayerAssignment();
  SetMover(std::make_unique<BoosterFollowMovementBehaviour>(this, StackController::Leader(), false, 80.0F));
  RegisterEvents();
}

void BoosterBehaviour::OnStackEnter() {
  _carrying = true;
  StackEnter.Raise(this);
  BoosterEnter.Raise();
}

void BoosterBehaviour::OnStackExit() {
  if (!_carrying) return;
  _carrying = false;
  StackExit.Raise(this);
  BoosterExit.Raise();
}

// The stack leaves through the end, but a launch standing just past it can take the stack in the step
// before its mover completes the path: it has left the booster all the same.
void BoosterBehaviour::OnContactLeft(LeaderLogBehaviour* /*leader*/) { OnStackExit(); }

// The mover reaching the end is what triggers the exit here; lost contact does nothing.
void BoosterBehaviour::OnMovementCompleted() { OnStackExit(); }

}  // namespace CpiTemplate::Game::Scripts

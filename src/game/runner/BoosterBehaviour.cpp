/*
 * Runs a path with a booster mover and reports entry and exit twice: first with the path itself,
 * then through the booster-wide event.
 */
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
  StackEnter.Raise(this);
  BoosterEnter.Raise();
}

void BoosterBehaviour::OnStackExit() {
  StackExit.Raise(this);
  BoosterExit.Raise();
}

void BoosterBehaviour::OnContactLeft(LeaderLogBehaviour* /*leader*/) {}

// The mover reaching the end is what triggers the exit here; lost contact does nothing.
void BoosterBehaviour::OnMovementCompleted() { OnStackExit(); }

}  // namespace CpiTemplate::Game::Scripts

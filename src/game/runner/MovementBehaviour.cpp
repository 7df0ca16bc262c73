/*
 * Supplies the shared frame of the movers: it tracks the leading log, measures its velocity and
 * passes ticks to the derived class while Active is set. A class-wide event keeps MoverLog up to
 * date when the stack's leader changes, so a mover must be disposed or destroyed to leave that
 * event.
 */
#include "game/runner/MovementBehaviour.h"

#include "engine/core/World.h"
#include "game/runner/LogBehaviour.h"
#include "game/runner/StackController.h"

namespace CpiTemplate::Game::Scripts {

MovementBehaviour::MovementBehaviour(LogBehaviour* moverLog) : MoverLog(moverLog) {
  StackController::OnLeaderChanged.Subscribe(this, &MovementBehaviour::OnOnLeaderChanged);
  if (MoverLog != nullptr) _lastMoverPosition = MoverLog->GetTransform().Position();
}

MovementBehaviour::~MovementBehaviour() {
  // The event outlives the mover, so a subscription left behind would call into a destroyed
  // object.
  if (!_disposed) StackController::OnLeaderChanged.Unsubscribe(this, &MovementBehaviour::OnOnLeaderChanged);
}

void MovementBehaviour::Dispose() {
  StackController::OnLeaderChanged.Unsubscribe(this, &MovementBehaviour::OnOnLeaderChanged);
  _disposed = true;
}

void MovementBehaviour::OnOnLeaderChanged(LogBehaviour* newMover) { MoverLog = newMover; }

engine::Rigidbody* MovementBehaviour::PhysicsBody() const {
  return MoverLog != nullptr ? MoverLog->PhysicsBody() : nullptr;
}

void MovementBehaviour::Tick() {
  if (Active && MoverLog != nullptr) OnTick();
}

void MovementBehaviour::FixedTick() {
  if (MoverLog == nullptr) return;
  const float step = engine::World::Current().GetTime().FixedDeltaTime();
  const glm::vec3 position = MoverLog->GetTransform().Position();
  // Measured before OnFixedTick moves the log, so it covers the time since the previous step: 0.4
  // units in 0.02 seconds give 20 units per second.
  Velocity = (position - _lastMoverPosition) / step;
  _lastMoverPosition = position;
  if (Active) OnFixedTick();
}

void MovementBehaviour::Activate() {
  Active = true;
  IsMovementCompleted = false;
}

void MovementBehaviour::Deactivate() { Active = false; }

void MovementBehaviour::CompleteMovement() {
  // Derived movers may report the end repeatedly; listeners hear it once until Activate clears the
  // flag.
  if (IsMovementCompleted) return;
  IsMovementCompleted = true;
  MovementCompleted.Raise();
}

void MovementBehaviour::OnMoverLogChanged(LogBehaviour* newMoverLog) {
  if (newMoverLog != nullptr) _lastMoverPosition = newMoverLog->GetTransform().Position();
}

}  // namespace CpiTemplate::Game::Scripts

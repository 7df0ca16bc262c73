/*
 * Steers a log in free flight by adding downward forces on each fixed tick, with a pointer flag
 * choosing how strong the pull is. The subscriptions run from construction to Dispose or
 * destruction, so the flag follows the pointer even while the mover is inactive. Activating hands
 * the log to physics and deactivating takes it back.
 */
#include "game/runner/AirMovementBehaviour.h"

#include "engine/physics/Rigidbody.h"
#include "game/runner/InputController.h"
#include "game/runner/LogBehaviour.h"
#include "game/runner/StackController.h"

namespace CpiTemplate::Game::Scripts {

AirMovementBehaviour::AirMovementBehaviour(LogBehaviour* moverLog) : MovementBehaviour(moverLog) {
  InputController::PointerDown.Subscribe(this, &AirMovementBehaviour::OnPointerDown);
  InputController::PointerUp.Subscribe(this, &AirMovementBehaviour::OnPointerUp);
  _subscribed = true;
}

AirMovementBehaviour::~AirMovementBehaviour() { Unsubscribe(); }

void AirMovementBehaviour::Unsubscribe() {
  // Both Dispose and the destructor come through here, so the flag makes the second call do
  // nothing.
  if (!_subscribed) return;
  InputController::PointerDown.Unsubscribe(this, &AirMovementBehaviour::OnPointerDown);
  InputController::PointerUp.Unsubscribe(this, &AirMovementBehaviour::OnPointerUp);
  _subscribed = false;
}

void AirMovementBehaviour::Dispose() {
  MovementBehaviour::Dispose();
  Unsubscribe();
  _pointerDown = false;
}

void AirMovementBehaviour::OnPointerDown(glm::vec2 /*position*/) { _pointerDown = true; }

void AirMovementBehaviour::OnPointerUp() { _pointerDown = false; }

void AirMovementBehaviour::Activate() {
  MovementBehaviour::Activate();
  if (MoverLog != nullptr) MoverLog->TogglePhysic(true);
}

void AirMovementBehaviour::Deactivate() {
  MovementBehaviour::Deactivate();
  if (MoverLog != nullptr) MoverLog->TogglePhysic(false);
}

void AirMovementBehaviour::OnFixedTick() {
  engine::Rigidbody* body = PhysicsBody();
  if (body == nullptr) return;
  // A held pointer with InputValid true gives 200 + 10 = 210 down in this tick, otherwise just 10.
  if (_pointerDown && StackController::InputValid) {
    body->AddForce(glm::vec3(0.0F, -AddGravityValue, 0.0F), engine::ForceMode::Force);
  }
  body->AddForce(glm::vec3(0.0F, -CustomGravity, 0.0F), engine::ForceMode::Force);
}

}  // namespace CpiTemplate::Game::Scripts

/*
 * Moves a log through the air by pulling its rigidbody down on each fixed tick, harder while the
 * pointer is held, and by keeping its x on a bending lane. Pointer events only set a flag, which
 * OnFixedTick reads. Activate and Deactivate switch the log's physics on and off around the
 * flight.
 */
#include "game/runner/AirMovementBehaviour.h"

#include <cmath>

#include "engine/physics/Rigidbody.h"
#include "game/runner/InputController.h"
#include "game/runner/LogBehaviour.h"
#include "game/runner/StackController.h"
#include "game/runner/TrackLane.h"

namespace CpiTemplate::Game::Scripts {

// A lane that does not bend is stored as null, which skips the sideways correction. Listening
// starts here, so a press made before Activate already counts.
AirMovementBehaviour::AirMovementBehaviour(LogBehaviour* moverLog, const TrackLane* lane)
    : MovementBehaviour(moverLog), _lane(lane != nullptr && lane->Bends() ? lane : nullptr) {
  InputController::PointerDown.Subscribe(this, &AirMovementBehaviour::OnPointerDown);
  InputController::PointerUp.Subscribe(this, &AirMovementBehaviour::OnPointerUp);
  _subscribed = true;
}

AirMovementBehaviour::~AirMovementBehaviour() { Unsubscribe(); }

// The flag lets both Dispose and the destructor call this, in either case unsubscribing only once.
void AirMovementBehaviour::Unsubscribe() {
  if (!_subscribed) return;
  InputController::PointerDown.Unsubscribe(this, &AirMovementBehaviour::OnPointerDown);
  InputController::PointerUp.Unsubscribe(this, &AirMovementBehaviour::OnPointerUp);
  _subscribed = false;
}

void AirMovementBehaviour::Dispose() {
  MovementBehaviour::Dispose();
  Unsubscribe();
  // No pointer-up can arrive after unsubscribing, so a held press is dropped here.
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
  // InputValid is read on each tick, so a held press stops adding pull as soon as it turns false.
  // While it counts, the total is AddGravityValue plus CustomGravity.
  if (_pointerDown && StackController::InputValid) {
    body->AddForce(glm::vec3(0.0F, -AddGravityValue, 0.0F), engine::ForceMode::Force);
  }
  body->AddForce(glm::vec3(0.0F, -CustomGravity, 0.0F), engine::ForceMode::Force);
  if (_lane != nullptr && MoverLog != nullptr) {
    // A flight moves in its upright plane (the log's x is frozen); across, it is carried along the lane
    // as the track bends under it.
    engine::Transform& t = MoverLog->GetTransform();
    glm::vec3 p = t.Position();
    const float x = _lane->XAt(p.z);
    // Leaves the transform alone for tiny offsets: with the lane at x 2.0, a log at 2.0005 stays
    // and one at 2.01 is set to 2.0. Height and z are kept.
    if (std::fabs(x - p.x) > 1e-3F) {
      p.x = x;
      t.SetPosition(p);
    }
  }
}

}  // namespace CpiTemplate::Game::Scripts

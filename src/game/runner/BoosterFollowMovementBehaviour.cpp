/*
 * Sets a speed range from the entry speed, then raises the speed before each path step.
 */
#include "game/runner/BoosterFollowMovementBehaviour.h"

#include "engine/core/Log.h"

namespace CpiTemplate::Game::Scripts {

void BoosterFollowMovementBehaviour::Activate() {
  engine::Log::Info("BoosterMovement Activated");
  PathFollowMovementBehaviour::Activate();
  // Read after the base activation; an entry speed of 40 gives a range of 40 to 340.
  const float entry = glm::length(Velocity);
  MinMovementSpeed = entry;
  MaxMovementSpeed = entry + _velocityIncrementerConstant;
}

void BoosterFollowMovementBehaviour::FollowPath() {
  SetMovementSpeed(MovementSpeed() + 2.0F);
  PathFollowMovementBehaviour::FollowPath();
}

}  // namespace CpiTemplate::Game::Scripts

#pragma once
// Follows a booster path with a speed that rises by 2 units/s every physics
// step, between the entry speed and the entry speed + 300.

#include "game/runner/PathFollowMovementBehaviour.h"

namespace CpiTemplate::Game::Scripts {

class BoosterFollowMovementBehaviour : public PathFollowMovementBehaviour {
 public:
  using PathFollowMovementBehaviour::PathFollowMovementBehaviour;

  /// How far above the entry speed the booster may go, in units per second.
  static constexpr float _velocityIncrementerConstant = 300.0F;

  void Activate() override;

 protected:
  void FollowPath() override;
};

}  // namespace CpiTemplate::Game::Scripts

#pragma once
// The game's physics layers and which of them meet.

#include "engine/physics/LayerMask.h"

namespace CpiTemplate::Game::Scripts {

struct GameLayers {
  /// Generated track meshes ("Platform").
  static constexpr int Platform = engine::layer::Platform;
  /// Logs that follow the leading log (kinematic triggers).
  static constexpr int Log = 9;
  /// The leading log (solid; lands on platforms).
  static constexpr int Leader = 10;
  /// Trigger volumes that only the leading log sets off: paths, jump points, gates.
  static constexpr int TrackTrigger = 11;
  /// The rider and its ragdoll bones.
  static constexpr int Character = 12;
  /// Finish zones and the finish entry (logs, the leader and the rider set them off).
  static constexpr int Finish = 13;

  /// Sets the collision matrix for these layers on the current world's physics.
  static void ConfigureCollisionMatrix();
};

}  // namespace CpiTemplate::Game::Scripts

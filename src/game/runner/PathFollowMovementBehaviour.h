#pragma once
// Carries the leading log along a path at a speed that adapts to the slope:
// +2 units/s per physics step going downhill, −0.5 otherwise, within [70, 200].
// The log rides 2 units above the spline, turned like the spline.

#include "game/runner/MovementBehaviour.h"

namespace CpiTemplate::Game::Scripts {

class PathBehaviour;

class PathFollowMovementBehaviour : public MovementBehaviour {
 public:
  /// Speed a path asks for before the clamp raises it, in units per second.
  static constexpr float InitMinMovementSpeed = 40.0F;
  /// Height of the log above the spline, in world units.
  static constexpr float Offset = 2.0F;

  PathFollowMovementBehaviour(PathBehaviour* path, LogBehaviour* moverLog, bool autoSpeedCalculation, float speed);

  /// Lower speed bound in units per second.
  float MinMovementSpeed = 70.0F;
  /// Upper speed bound in units per second.
  float MaxMovementSpeed = 200.0F;

  /// Current speed in units per second.
  virtual float MovementSpeed() const { return _movementSpeed; }
  /// Sets the speed, clamped to the bounds.
  virtual void SetMovementSpeed(float speed);
  /// Distance of the log along the path.
  float Distance() const { return _distance; }
  /// The path this mover follows.
  PathBehaviour* Path() const { return _path; }

  void Activate() override;
  /// Recomputes the distance from the log's position.
  void UpdateDistance();
  /// Entry speed: the minimum plus the part of the incoming speed aligned with the path.
  void UpdateMovementSpeed();

 protected:
  void OnFixedTick() override;
  void OnMoverLogChanged(LogBehaviour* newMoverLog) override;
  /// Advances along the path by one physics step.
  virtual void FollowPath();
  /// Slope response, once per physics step.
  void UpdateMovementSpeedByVelocity();

  PathBehaviour* _path;
  float _pathLength = 0.0F;
  float _distance = 0.0F;
  float _movementSpeed = 0.0F;
  bool _autoSpeedCalculation = false;
};

}  // namespace CpiTemplate::Game::Scripts

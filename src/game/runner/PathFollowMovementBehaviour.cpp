/*
 * Drives a log by one number, its distance along the path. Activation finds that number from the
 * log's position, then each fixed tick adds speed times step and writes the log's transform from
 * the spline. With automatic speed, the entry velocity sets the first value and the slope then
 * nudges it after each step. The distance must match the log before following starts, so it is
 * measured again on activation and when the log changes.
 */
#include "game/runner/PathFollowMovementBehaviour.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/math/MathUtil.h"
#include "game/runner/LogBehaviour.h"
#include "game/runner/PathBehaviour.h"

namespace CpiTemplate::Game::Scripts {

PathFollowMovementBehaviour::PathFollowMovementBehaviour(PathBehaviour* path, LogBehaviour* moverLog,
                                                         bool autoSpeedCalculation, float speed)
    : MovementBehaviour(moverLog), _path(path), _autoSpeedCalculation(autoSpeedCalculation) {
  _pathLength = _path != nullptr ? _path->Length() : 0.0F;
  SetMovementSpeed(speed);
}

void PathFollowMovementBehaviour::SetMovementSpeed(float speed) {
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
  // not allow. A request for 40 gives 70 with the default bounds.
  _movementSpeed = std::clamp(speed, MinMovementSpeed, std::max(MinMovementSpeed, MaxMovementSpeed));
}

void PathFollowMovementBehaviour::Activate() {
  if (MoverLog != nullptr) MoverLog->TogglePhysic(false);
  UpdateDistance();
  MovementBehaviour::Activate();
  if (_autoSpeedCalculation) UpdateMovementSpeed();
}

void PathFollowMovementBehaviour::UpdateDistance() {
  if (MoverLog != nullptr && _path != nullptr) {
    _distance = _path->GetDistanceByPosition(MoverLog->GetTransform().Position());
  }
}

void PathFollowMovementBehaviour::UpdateMovementSpeed() {
  if (MoverLog == nullptr || _path == nullptr) return;
  const float d = _path->GetDistanceByPosition(MoverLog->GetTransform().Position());
  const glm::vec3 t = _path->GetTangentByDistance(d);
  const float a =
      std::min(std::fabs(engine::math::SignedAngle(Velocity, t, glm::vec3(0.0F, 0.0F, 1.0F))), 90.0F);
  // Entering at 100 units/s and 30° off the tangent gives 70 + 60/90 · 100 ≈ 137; at 90° or more
  // only the minimum is left.
  SetMovementSpeed(MinMovementSpeed + ((90.0F - a) / 90.0F) * glm::length(Velocity));
}

void PathFollowMovementBehaviour::OnFixedTick() {
  // Following comes first, so a speed change takes effect from the next step.
  FollowPath();
  if (_autoSpeedCalculation) UpdateMovementSpeedByVelocity();
}

void PathFollowMovementBehaviour::UpdateMovementSpeedByVelocity() {
  const glm::vec3 dir = engine::math::SafeNormalize(Velocity);
  const float a = engine::math::SignedAngle(dir, glm::vec3(0.0F, 0.0F, 1.0F), glm::vec3(1.0F, 0.0F, 0.0F));
  SetMovementSpeed(MovementSpeed() + (a < 0.0F ? 2.0F : -0.5F));
}

void PathFollowMovementBehaviour::FollowPath() {
  if (IsMovementCompleted || MoverLog == nullptr || _path == nullptr) return;
  const float step = engine::World::Current().GetTime().FixedDeltaTime();
  _distance += MovementSpeed() * step;
  // Completion comes at one unit or less from the end, and this step's pose is still written
  // below.
  if (_pathLength - _distance <= 1.0F) CompleteMovement();
  const glm::vec3 p = _path->GetPositionByDistance(_distance);
  engine::Transform& t = MoverLog->GetTransform();
  // Rotation goes first because the offset below uses the log's new up direction.
  t.SetRotation(_path->GetLookRotation(_distance));
  t.SetPosition(p + Offset * t.Up());
}

void PathFollowMovementBehaviour::OnMoverLogChanged(LogBehaviour* newMoverLog) {
  MovementBehaviour::OnMoverLogChanged(newMoverLog);
  UpdateDistance();
}

}  // namespace CpiTemplate::Game::Scripts

/*
 * Makes one log trail another by moving it in each physics step towards a point Offset away from
 * the connected joint, or straight onto that joint when snapping. Following needs both Initialize
 * and ConnectTo; Break ends the connection only, while Dispose also requires a new Initialize.
 * Poses are cached per transform version, so a joint read by its follower needn't be worked out
 * again until it moves.
 */
#include "game/runner/JointBehaviour.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/math/MathUtil.h"

namespace CpiTemplate::Game::Scripts {

void JointBehaviour::Initialize() {
  _isInitialized = true;
  _followRotation = true;
}

void JointBehaviour::Dispose() {
  _connectedJoint.Reset();
  _isInitialized = false;
  IsEnabled = false;
}

void JointBehaviour::Break() {
  _connectedJoint.Reset();
  IsEnabled = false;
}

void JointBehaviour::ConnectTo(JointBehaviour* joint, bool snap) {
  _connectedJoint = joint;
  _snap = snap;
  IsEnabled = true;
}

const JointBehaviour::Pose& JointBehaviour::CurrentPose() const {
  const engine::Transform& t = GetTransform();
  if (t.Version() != _pose.version) {
    _pose.position = t.Position();
    _pose.rotation = t.Rotation();
    _pose.version = t.Version();
  }
  return _pose;
}

void JointBehaviour::Place(const glm::vec3& position, const glm::quat& rotation) {
  // One transform update for both: a log carries a dozen child transforms.
  engine::Transform& self = GetTransform();
  const glm::quat normalized = glm::normalize(rotation);
  const engine::Transform* parent = self.Parent();
  if (parent != nullptr && parent->IsWorldIdentity()) {
    // The stack neither moves, turns nor scales its logs: the world pose is the local one. The same values
    // as the world setter gives (which normalizes once more after dividing by the parent's rotation),
    // without the division.
    self.SetLocalPositionAndRotation(position, normalized);
  } else {
    self.SetPositionAndRotation(position, rotation);
  }
  _pose.position = position;
  _pose.rotation = normalized;
  // Read after the write, so the stored version matches the new pose and the next CurrentPose call
  // uses the cache.
  _pose.version = self.Version();
}

void JointBehaviour::SettleOnConnected() {
  const JointBehaviour* connected = ConnectedJoint();
  if (connected == nullptr) return;
  const Pose& other = connected->CurrentPose();
  // Takes "behind" from the connected joint's own rotation, along its negative z axis, and gets
  // there in one step without smoothing.
  const glm::vec3 behind = _snap ? glm::vec3(0.0F) : other.rotation * glm::vec3(0.0F, 0.0F, -Offset);
  Place(other.position + behind, other.rotation);
}

void JointBehaviour::FixedUpdate() {
  const JointBehaviour* connected = ConnectedJoint();
  if (!_isInitialized || connected == nullptr || !IsEnabled) return;
  const Pose& other = connected->CurrentPose();
  if (_snap) {
    Place(other.position, other.rotation);
    return;
  }
  const Pose& own = CurrentPose();
  const float step = engine::World::Current().GetTime().FixedDeltaTime();
  // The target lies on the line between the two logs, so a follower swings in behind a turning log
  // instead of copying its sideways move. With an Offset of 2, a log at z = 4 behind one at z = 10
  // aims for z = 8; at t = 0.5 it reaches 6.
  const glm::vec3 target = other.position - Offset * engine::math::SafeNormalize(other.position - own.position);
  // A share above 1 would carry the log past its target.
  const float t = std::clamp(step * FollowSensitivity, 0.0F, 1.0F);
  const glm::vec3 position = own.position + (target - own.position) * t;
  if (_followRotation) {
    Place(position, engine::math::Slerp(own.rotation, other.rotation, step * FollowSensitivity));
  } else {
    GetTransform().SetPosition(position);
  }
}

}  // namespace CpiTemplate::Game::Scripts

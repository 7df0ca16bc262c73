/*
 * Pulls one object after another by setting its transform in each physics step, without forces.
 * ConnectTo chooses the target and the mode, and FixedUpdate moves the object once it is
 * initialized, enabled and its target still exists.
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
  // Unlike Break, this also clears the ready flag, so a later ConnectTo has no effect until
  // Initialize runs again.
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

void JointBehaviour::FixedUpdate() {
  if (!_isInitialized || !IsActive()) return;
  engine::Transform& self = GetTransform();
  const engine::Transform& other = ConnectedJoint()->GetTransform();
  if (_snap) {
    self.SetPositionAndRotation(other.Position(), other.Rotation());
    return;
  }
  const float step = engine::World::Current().GetTime().FixedDeltaTime();
  const glm::vec3 own = self.Position();
  const glm::vec3 connected = other.Position();
  // With this log at z 0 and the other at z 5, the target is z 3. A 0.01 second step gives t = 0.5
  // and moves it to z 1.5; from 0.02 seconds on it arrives at once.
  const glm::vec3 target = connected - Offset * engine::math::SafeNormalize(connected - own);
  const float t = std::clamp(step * FollowSensitivity, 0.0F, 1.0F);
  const glm::vec3 position = own + (target - own) * t;
  if (_followRotation) {
    // One transform update for both: a log carries a dozen child transforms.
    self.SetPositionAndRotation(position,
                                engine::math::Slerp(self.Rotation(), other.Rotation(), step * FollowSensitivity));
  } else {
    self.SetPosition(position);
  }
}

}  // namespace CpiTemplate::Game::Scripts

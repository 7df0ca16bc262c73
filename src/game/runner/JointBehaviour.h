#pragma once
// A light joint: once per physics step this log moves to 2 units behind the
// log it follows (on the line between them) and eases its rotation towards it.
// Each joint keeps the world pose it last gave its log, so a chain step reads
// no transform it has written itself: one pose computed per log and step.

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"

namespace CpiTemplate::Game::Scripts {

class JointBehaviour : public engine::Component {
 public:
  /// Spacing to the connected joint, in world units.
  static constexpr float Offset = 2.0F;
  /// Catch-up rate per second (times the fixed step, clamped to 1).
  static constexpr float FollowSensitivity = 50.0F;

  /// The joint this one follows, or nullptr.
  JointBehaviour* ConnectedJoint() const { return _connectedJoint.Get(); }
  /// True while following.
  bool IsEnabled = false;
  /// True when connected and enabled.
  bool IsActive() const { return ConnectedJoint() != nullptr && IsEnabled; }

  /// Marks the joint ready to follow (also done at creation).
  void Initialize();
  /// Stops following and forgets the connection.
  void Dispose();
  /// Stops following; the finish breaks the chain this way.
  void Break();
  /// Follows joint; with snap, copies its pose exactly.
  void ConnectTo(JointBehaviour* joint, bool snap);
  /// Turns rotation easing on or off.
  void ToggleRotationFollow(bool toggle) { _followRotation = toggle; }
  /// True when the joint copies the connected pose exactly.
  bool Snaps() const { return _snap; }
  /// Puts this joint's object where following settles: on the connected joint when it snaps, else
  /// Offset behind it along its forward axis, turned like it. Nothing happens without a connection.
  void SettleOnConnected();
  /// World position of this joint's object; read from its transform only when something else moved it.
  glm::vec3 WorldPosition() const { return CurrentPose().position; }
  /// World rotation of this joint's object (see WorldPosition).
  glm::quat WorldRotation() const { return CurrentPose().rotation; }

 protected:
  void Awake() override { Initialize(); }
  void FixedUpdate() override;
  void OnDestroy() override { Dispose(); }

 private:
  struct Pose {
    glm::vec3 position{0.0F};
    glm::quat rotation{1.0F, 0.0F, 0.0F, 0.0F};
    std::uint64_t version = 0;  // transform version the pose belongs to; 0: never read
  };
  const Pose& CurrentPose() const;
  void Place(const glm::vec3& position, const glm::quat& rotation);

  mutable Pose _pose;
  engine::Weak<JointBehaviour> _connectedJoint;
  bool _isInitialized = false;
  bool _followRotation = true;
  bool _snap = false;
};

}  // namespace CpiTemplate::Game::Scripts

#pragma once
// A light joint: once per physics step this log moves to 2 units behind the
// log it follows (on the line between them) and eases its rotation towards it.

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

 protected:
  void Awake() override { Initialize(); }
  void FixedUpdate() override;
  void OnDestroy() override { Dispose(); }

 private:
  engine::Weak<JointBehaviour> _connectedJoint;
  bool _isInitialized = false;
  bool _followRotation = true;
  bool _snap = false;
};

}  // namespace CpiTemplate::Game::Scripts

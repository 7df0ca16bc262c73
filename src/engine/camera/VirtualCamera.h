#pragma once
// Virtual cameras: each describes a framing — whom to follow (a body with a
// follow offset), whom to look at (an aim) and a lens. The CameraBrain on the
// main camera shows the live one (highest priority among the active ones;
// ties go to the most recently activated) and blends between them.
// CameraExtension components on the same object correct the computed state.

#include <cstdint>
#include <optional>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace engine {

class CameraExtension;

/// Lens of a virtual camera.
struct LensSettings {
  /// Vertical field of view in degrees.
  float FieldOfView = 60.0F;
  /// Near clip distance in world units.
  float NearClipPlane = 0.3F;
  /// Far clip distance in world units.
  float FarClipPlane = 1000.0F;
};

/// The pose and lens a virtual camera asks for this frame.
struct CameraState {
  glm::vec3 Position{0.0F};
  glm::quat Rotation{1.0F, 0.0F, 0.0F, 0.0F};
  LensSettings Lens;
};

/// Body that keeps the camera at an offset from its follow target.
struct Transposer {
  /// How the follow offset is turned.
  enum class BindingMode { WorldSpace, LockToTargetWithWorldUp, LockToTarget };
  BindingMode m_BindingMode = BindingMode::LockToTargetWithWorldUp;  // NOLINT(readability-identifier-naming)
  /// Offset from the follow target, in world units (in the target's frame unless world space).
  glm::vec3 m_FollowOffset{0.0F, 0.0F, -10.0F};  // NOLINT(readability-identifier-naming)
  /// Seconds to cover most of the remaining distance, per axis of the target's frame; 0 follows rigidly.
  glm::vec3 m_Damping{1.0F, 1.0F, 1.0F};  // NOLINT(readability-identifier-naming)
};

/// Aim that turns the camera towards its look-at target.
struct Composer {
  /// Offset added to the look-at target's position, in its local frame.
  glm::vec3 m_TrackedObjectOffset{0.0F};  // NOLINT(readability-identifier-naming)
  /// Seconds to turn most of the way; 0 looks at the target rigidly.
  float m_Damping = 0.0F;  // NOLINT(readability-identifier-naming)
};

class VirtualCamera : public Component {
 public:
  /// Among active cameras the highest priority is live.
  int Priority = 10;
  /// Lens used while live.
  LensSettings m_Lens;  // NOLINT(readability-identifier-naming)
  /// Body: position from the follow target; none keeps the camera's own position.
  std::optional<Transposer> Body = Transposer{};
  /// Aim: rotation towards the look-at target; none keeps the camera's own rotation.
  std::optional<Composer> Aim = Composer{};

  /// The follow target or nullptr.
  Transform* Follow() const;
  /// Sets or clears the follow target.
  void SetFollow(Transform* target);
  /// The look-at target or nullptr.
  Transform* LookAt() const;
  /// Sets or clears the look-at target.
  void SetLookAt(Transform* target);
  /// The body holding the follow offset, or nullptr.
  Transposer* GetTransposer() { return Body ? &*Body : nullptr; }

  /// The state computed by the last update.
  const CameraState& State() const { return _state; }
  /// Computes this frame's state (dt in seconds); snaps without damping after activation.
  void UpdateCameraState(float deltaTime);
  /// Order of activation, larger is more recent.
  std::uint64_t ActivationStamp() const { return _activationStamp; }

  /// Every active and enabled virtual camera of the current world.
  static const std::vector<VirtualCamera*>& ActiveCameras();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  Weak<GameObject> _follow;
  Weak<GameObject> _lookAt;
  CameraState _state;
  // The extensions this frame runs, refilled each frame into the same storage.
  std::vector<CameraExtension*> _extensions;
  std::uint64_t _activationStamp = 0;
  bool _snapNext = true;
};

}  // namespace engine

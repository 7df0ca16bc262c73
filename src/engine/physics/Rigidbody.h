#pragma once
// A body simulated by the physics world: dynamic (moved by gravity, forces
// and contacts, its pose written back to the Transform after every fixed step)
// or kinematic (moved only by game code, through its Transform or
// MovePosition/MoveRotation, and pushing dynamic bodies out of its way).
//
// The body's shape is the union of its colliders: those on its own object and
// those on descendants without a Rigidbody of their own. The centre of mass is
// the object's origin. Settings can be changed at any time, also while the
// body is not in a physics world; forces queue up until the next fixed step.
// Main thread only.

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <optional>

#include "engine/core/Component.h"
#include "engine/physics/CollisionDetectionMode.h"
#include "engine/physics/ForceMode.h"
#include "engine/physics/RigidbodyConstraints.h"

namespace engine {

class PhysicsWorld;
namespace detail {
class PhysicsScene;
}

class Rigidbody : public Component {
 public:
  Rigidbody() = default;
  ~Rigidbody() override;

  // Settings -----------------------------------------------------------------
  /// Mass in kilograms (default 1).
  float Mass() const { return _mass; }
  /// Sets the mass in kilograms; values below 1e-7 are raised to it, non-finite values are rejected (logged).
  void SetMass(float kilograms);
  /// True when the body is moved only by game code.
  bool IsKinematic() const { return _isKinematic; }
  /// Switches between kinematic and dynamic; a dynamic body keeps its velocity across the switch.
  void SetIsKinematic(bool isKinematic);
  /// True when world gravity accelerates the body (default true).
  bool UseGravity() const { return _useGravity; }
  /// Turns gravity on or off for this body.
  void SetUseGravity(bool useGravity);
  /// Linear drag in 1/s: each step velocity is multiplied by 1 / (1 + drag × dt) (default 0).
  float Drag() const { return _drag; }
  /// Sets the linear drag in 1/s (negative and non-finite values are rejected, logged).
  void SetDrag(float perSecond);
  /// Angular drag in 1/s, same law as Drag (default 0.05).
  float AngularDrag() const { return _angularDrag; }
  /// Sets the angular drag in 1/s.
  void SetAngularDrag(float perSecond);
  /// Axes frozen for this body (world axes).
  RigidbodyConstraints Constraints() const { return _constraints; }
  /// Freezes position and rotation axes; frozen velocity components are zeroed at each step.
  void SetConstraints(RigidbodyConstraints constraints);
  /// How contacts are found (default Discrete).
  CollisionDetectionMode GetCollisionDetectionMode() const { return _collisionDetection; }
  /// Sets how contacts are found; Continuous keeps fast bodies from passing through thin geometry.
  void SetCollisionDetectionMode(CollisionDetectionMode mode);

  // Motion -------------------------------------------------------------------
  /// Linear velocity in m/s (world). For a kinematic body: the velocity it was given (it does not integrate it).
  glm::vec3 Velocity() const;
  /// Sets the linear velocity in m/s; non-finite values are rejected (logged).
  void SetVelocity(const glm::vec3& metersPerSecond);
  /// Angular velocity in rad/s (world axis × speed).
  glm::vec3 AngularVelocity() const;
  /// Sets the angular velocity in rad/s; non-finite values are rejected (logged).
  void SetAngularVelocity(const glm::vec3& radiansPerSecond);

  /// Adds a force at the centre of mass, applied at the next fixed step (see ForceMode for units). Wakes the body.
  void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
  /// Adds a torque about the centre of mass (world axes), applied at the next fixed step.
  void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
  /// Adds a force at a world position: the force at the centre of mass plus the torque it makes there.
  void AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPosition, ForceMode mode = ForceMode::Force);
  /// Moves the body to a world position at the next fixed step (kinematic bodies sweep there, dynamic ones jump).
  void MovePosition(const glm::vec3& worldPosition);
  /// Turns the body to a world rotation at the next fixed step.
  void MoveRotation(const glm::quat& worldRotation);
  /// World position of the body (its Transform's).
  glm::vec3 Position() const;
  /// World rotation of the body (its Transform's).
  glm::quat Rotation() const;

  /// Puts a dynamic body to sleep and stops it; it wakes on contact, force or WakeUp.
  void Sleep();
  /// Wakes a sleeping dynamic body.
  void WakeUp();
  /// True when a dynamic body is asleep (kinematic and unregistered bodies never sleep).
  bool IsSleeping() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class detail::PhysicsScene;

  static constexpr std::uint32_t kNoHandle = 0xFFFFFFFFU;

  /// Forces and velocity changes waiting for the next fixed step (world frame).
  struct PendingForces {
    glm::vec3 force{0.0F};
    glm::vec3 acceleration{0.0F};
    glm::vec3 impulse{0.0F};
    glm::vec3 velocityChange{0.0F};
    glm::vec3 torque{0.0F};
    glm::vec3 angularAcceleration{0.0F};
    glm::vec3 angularImpulse{0.0F};
    glm::vec3 angularVelocityChange{0.0F};
    bool any = false;
  };

  detail::PhysicsScene* Scene() const;
  void Unregister();
  bool CheckFinite(const glm::vec3& v, const char* what) const;

  PhysicsWorld* _world = nullptr;
  std::uint32_t _handle = kNoHandle;
  float _mass = 1.0F;
  float _drag = 0.0F;
  float _angularDrag = 0.05F;
  bool _isKinematic = false;
  bool _useGravity = true;
  RigidbodyConstraints _constraints = RigidbodyConstraints::None;
  CollisionDetectionMode _collisionDetection = CollisionDetectionMode::Discrete;
  glm::vec3 _velocity{0.0F};
  glm::vec3 _angularVelocity{0.0F};
  PendingForces _pending;
  std::optional<glm::vec3> _movePosition;
  std::optional<glm::quat> _moveRotation;
};

}  // namespace engine

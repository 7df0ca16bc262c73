#pragma once
// Base of the collision shapes a GameObject carries (box, sphere, capsule,
// triangle mesh).
//
// A collider joins the physics world while it is enabled and its object is
// active. It moves with the nearest active Rigidbody on its object or its
// parents (several colliders on a body object, and colliders on its child
// objects, form one compound body); without one it is static and simply
// follows its Transform when game code moves it. A trigger collider never
// blocks anything: it reports overlaps through OnTriggerEnter/OnTriggerExit
// (see PhysicsWorld for the exact rules). Shape changes take effect at the
// next physics step or scene query. Main thread only.

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/physics/Bounds.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;
namespace detail {
class PhysicsScene;
}

class Collider : public Component {
 public:
  ~Collider() override;

  /// True when this collider is a trigger volume: it reports overlaps and never blocks.
  bool IsTrigger() const { return _isTrigger; }
  /// Makes the collider a trigger volume (true) or a solid shape (false).
  void SetIsTrigger(bool isTrigger);

  /// Physics layer of the collider: the layer of its object, 0…31.
  int Layer() const;
  /// The body this collider moves with (nearest active and enabled Rigidbody on this object or a parent), or nullptr.
  Rigidbody* AttachedRigidbody() const;
  /// World-space axis-aligned box around the shape, from the current Transform.
  virtual Bounds GetBounds() const = 0;
  /// True when the collider currently takes part in the physics world (registered, with a usable shape).
  bool IsSimulated() const;

 protected:
  Collider() = default;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  /// Tells the physics world that a shape parameter changed; the shape is rebuilt before the next step or query.
  void NotifyShapeChanged();
  /// Absolute world scale of this object (the shape is scaled by it).
  glm::vec3 WorldScale() const;
  /// World box around a box of the given world centre, rotation and half sizes.
  static Bounds OrientedBoxBounds(const glm::vec3& center, const glm::quat& rotation, const glm::vec3& halfExtents);

 private:
  friend class detail::PhysicsScene;

  static constexpr std::uint32_t kNoHandle = 0xFFFFFFFFU;

  void Unregister();
  /// The first active, enabled Rigidbody among obj's components that is not being destroyed.
  static Rigidbody* FirstLiveBody(const GameObject& obj);

  PhysicsWorld* _world = nullptr;
  std::uint32_t _handle = kNoHandle;
  bool _isTrigger = false;
};

}  // namespace engine

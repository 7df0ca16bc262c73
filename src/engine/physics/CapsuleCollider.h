#pragma once
// A capsule-shaped collider: a cylinder with half-sphere caps along one local
// axis, centred at `Center` in the object's local frame.

#include <glm/glm.hpp>

#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider : public Collider {
 public:
  CapsuleCollider() = default;
  /// A capsule of the given radius and total height (caps included) along axis direction (0 x, 1 y, 2 z).
  CapsuleCollider(float radius, float height, int direction = 1, const glm::vec3& center = glm::vec3(0.0F));

  /// Centre of the capsule in the object's local frame.
  glm::vec3 Center() const { return _center; }
  /// Moves the centre (local frame).
  void SetCenter(const glm::vec3& center);
  /// Radius of the caps before the object's scale, in world units (default 0.5).
  float Radius() const { return _radius; }
  /// Sets the radius; a negative value is taken as positive, zero makes the capsule inert (logged).
  void SetRadius(float radius);
  /// Total height including both caps, before scale (default 2); a height below 2 × radius gives a sphere.
  float Height() const { return _height; }
  /// Sets the height; a negative value is taken as positive.
  void SetHeight(float height);
  /// Local axis of the capsule: 0 x, 1 y (default), 2 z.
  int Direction() const { return _direction; }
  /// Sets the axis; values other than 0, 1, 2 are logged and ignored.
  void SetDirection(int direction);

  /// Cap radius in world units (radius × the larger absolute scale of the two cross axes).
  float WorldRadius() const;
  /// Total height in world units (height × absolute scale along the axis, at least 2 × WorldRadius()).
  float WorldHeight() const;
  /// Centre of the capsule in world space.
  glm::vec3 WorldCenter() const;
  /// World-space box around the shape.
  Bounds GetBounds() const override;

 private:
  glm::vec3 _center{0.0F};
  float _radius = 0.5F;
  float _height = 2.0F;
  int _direction = 1;
};

}  // namespace engine

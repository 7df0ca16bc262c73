#pragma once
// A sphere-shaped collider, centred at `Center` in the object's local frame.

#include <glm/glm.hpp>

#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
 public:
  SphereCollider() = default;
  /// A sphere of the given local radius centred at center.
  explicit SphereCollider(float radius, const glm::vec3& center = glm::vec3(0.0F));

  /// Centre of the sphere in the object's local frame.
  glm::vec3 Center() const { return _center; }
  /// Moves the centre (local frame).
  void SetCenter(const glm::vec3& center);
  /// Radius before the object's scale, in world units (default 0.5).
  float Radius() const { return _radius; }
  /// Sets the radius; a negative radius is taken as positive, zero makes the sphere inert (logged).
  void SetRadius(float radius);

  /// Radius in world units: the radius times the largest absolute component of the object's scale.
  float WorldRadius() const;
  /// Centre of the sphere in world space.
  glm::vec3 WorldCenter() const;
  /// World-space box around the shape.
  Bounds GetBounds() const override;

 private:
  glm::vec3 _center{0.0F};
  float _radius = 0.5F;
};

}  // namespace engine

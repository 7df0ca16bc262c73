#pragma once
// A box-shaped collider, centred at `Center` in the object's local frame.

#include <glm/glm.hpp>

#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
 public:
  BoxCollider() = default;
  /// A box of the given local size (world units before the object's scale) centred at center.
  explicit BoxCollider(const glm::vec3& size, const glm::vec3& center = glm::vec3(0.0F));

  /// Centre of the box in the object's local frame.
  glm::vec3 Center() const { return _center; }
  /// Moves the centre of the box (local frame).
  void SetCenter(const glm::vec3& center);
  /// Full size of the box along the local axes, before the object's scale (default 1, 1, 1).
  glm::vec3 Size() const { return _size; }
  /// Sets the size; negative components are taken as positive, a zero component makes the box inert (logged).
  void SetSize(const glm::vec3& size);

  /// Half sizes in world units (size × |object scale| / 2).
  glm::vec3 WorldHalfExtents() const;
  /// Centre of the box in world space.
  glm::vec3 WorldCenter() const;
  /// World-space box around the shape.
  Bounds GetBounds() const override;

 private:
  glm::vec3 _center{0.0F};
  glm::vec3 _size{1.0F};
};

}  // namespace engine

/*
 * Keeps a box in local space and works out its world centre, half sizes and bounds from the
 * current transform on each call; changes made through the setters are passed on by
 * NotifyShapeChanged.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/core/GameObject.h"

namespace engine {

BoxCollider::BoxCollider(const glm::vec3& size, const glm::vec3& center) : _center(center), _size(glm::abs(size)) {}

void BoxCollider::SetCenter(const glm::vec3& center) {
  _center = center;
  NotifyShapeChanged();
}

void BoxCollider::SetSize(const glm::vec3& size) {
  // Negative sizes are mirrored: (-2, 1, 3) is stored as (2, 1, 3).
  _size = glm::abs(size);
  NotifyShapeChanged();
}

glm::vec3 BoxCollider::WorldHalfExtents() const { return _size * WorldScale() * 0.5F; }

glm::vec3 BoxCollider::WorldCenter() const { return GetGameObject().GetTransform().TransformPoint(_center); }

Bounds BoxCollider::GetBounds() const {
  return OrientedBoxBounds(WorldCenter(), GetGameObject().GetTransform().Rotation(), WorldHalfExtents());
}

}  // namespace engine

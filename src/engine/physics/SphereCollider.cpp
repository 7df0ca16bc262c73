/*
 * Keeps a sphere's local centre and radius, works out its world values from the object's transform
 * on request, and announces changes through NotifyShapeChanged.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"

namespace engine {

SphereCollider::SphereCollider(float radius, const glm::vec3& center) : _center(center), _radius(std::fabs(radius)) {}

void SphereCollider::SetCenter(const glm::vec3& center) {
  _center = center;
  NotifyShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
  _radius = std::fabs(radius);
  NotifyShapeChanged();
}

// The largest axis wins: radius 0.5 at scale (1, 3, 2) gives 1.5.
float SphereCollider::WorldRadius() const {
  const glm::vec3 s = WorldScale();
  return _radius * std::max({s.x, s.y, s.z});
}

glm::vec3 SphereCollider::WorldCenter() const { return GetGameObject().GetTransform().TransformPoint(_center); }

Bounds SphereCollider::GetBounds() const { return Bounds{WorldCenter(), glm::vec3(WorldRadius())}; }

}  // namespace engine

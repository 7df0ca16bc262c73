/*
 * Turns a capsule's local radius, height and axis into world-space sizes and bounds. Setters store
 * unscaled values and notify the physics world. The world getters read the Transform's current
 * scale each time, so nothing is cached here. GetBounds builds on WorldHeight, which builds on
 * WorldRadius.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

CapsuleCollider::CapsuleCollider(float radius, float height, int direction, const glm::vec3& center)
    : _center(center), _radius(std::fabs(radius)), _height(std::fabs(height)) {
  // An invalid direction leaves the default axis, 1, in place.
  SetDirection(direction);
}

void CapsuleCollider::SetCenter(const glm::vec3& center) {
  _center = center;
  NotifyShapeChanged();
}

void CapsuleCollider::SetRadius(float radius) {
  _radius = std::fabs(radius);
  NotifyShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
  _height = std::fabs(height);
  NotifyShapeChanged();
}

void CapsuleCollider::SetDirection(int direction) {
  if (direction < 0 || direction > 2) {
    Log::Format(LogChannel::Warning, "CapsuleCollider: direction {0} is not an axis (0, 1 or 2); kept {1}", direction,
                _direction);
    return;
  }
  _direction = direction;
  NotifyShapeChanged();
}

float CapsuleCollider::WorldRadius() const {
  const glm::vec3 s = WorldScale();
  // The modulo picks the two cross axes. With direction 1, a is 2 and b is 0, so radius 0.5 at
  // scale (2, 3, 1) gives 0.5 × 2 = 1.
  const int a = (_direction + 1) % 3;
  const int b = (_direction + 2) % 3;
  return _radius * std::max(s[a], s[b]);
}

float CapsuleCollider::WorldHeight() const {
  return std::max(_height * WorldScale()[_direction], 2.0F * WorldRadius());
}

glm::vec3 CapsuleCollider::WorldCenter() const { return GetGameObject().GetTransform().TransformPoint(_center); }

Bounds CapsuleCollider::GetBounds() const {
  const float r = WorldRadius();
  // WorldHeight is at least twice the radius, so this never goes negative. Height 6 with radius 1
  // leaves 2, and an unrotated y capsule gets extents (1, 3, 1).
  const float halfSegment = 0.5F * WorldHeight() - r;
  glm::vec3 axis(0.0F);
  axis[_direction] = 1.0F;
  const glm::vec3 offset = GetGameObject().GetTransform().Rotation() * axis * halfSegment;
  return Bounds{WorldCenter(), glm::abs(offset) + glm::vec3(r)};
}

}  // namespace engine

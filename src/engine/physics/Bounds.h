#pragma once
// An axis-aligned box in world space, as a centre and half sizes.

#include <glm/glm.hpp>

namespace engine {

/// Axis-aligned bounding box; lengths in world units.
struct Bounds {
  /// Centre of the box.
  glm::vec3 center{0.0F};
  /// Half the size along each world axis (never negative).
  glm::vec3 extents{0.0F};

  /// Full size along each axis.
  glm::vec3 Size() const { return extents * 2.0F; }
  /// Smallest corner.
  glm::vec3 Min() const { return center - extents; }
  /// Largest corner.
  glm::vec3 Max() const { return center + extents; }
  /// True when p lies inside or on the box.
  bool Contains(const glm::vec3& p) const {
    const glm::vec3 d = glm::abs(p - center);
    return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
  }
};

}  // namespace engine

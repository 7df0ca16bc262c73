#pragma once
// What a bone of a procedural rig looks like: a capsule or a sphere in the
// bone's local frame, with the colour slot it is painted from. Renderers and
// colliders are built from it; the rig itself draws nothing.

#include <cstdint>

#include <glm/glm.hpp>

namespace engine {

/// The primitive a bone is drawn and collided as.
enum class BoneShapeKind : std::uint8_t {
  Capsule = 0,
  Sphere = 1,
};

/// Which of the character's colours a bone is painted with.
enum class RigColorSlot : std::uint8_t {
  Skin = 0,
  Shirt = 1,
  Trousers = 2,
  Shoes = 3,
};

/// The shape of one bone, in the bone's local frame (world units before the rig's scale).
struct BoneShape {
  /// Capsule or sphere.
  BoneShapeKind kind = BoneShapeKind::Capsule;
  /// Radius of the sphere or of the capsule's caps, in world units.
  float radius = 0.05F;
  /// Total length of a capsule along its axis, caps included, in world units (unused for a sphere).
  float length = 0.2F;
  /// Local axis of a capsule: 0 x, 1 y, 2 z (the convention of CapsuleCollider).
  int axis = 1;
  /// Centre of the shape in the bone's local frame, in world units.
  glm::vec3 center{0.0F};
  /// Colour slot the bone is painted with.
  RigColorSlot color = RigColorSlot::Skin;

  /// Unit vector of the capsule's axis in the bone's local frame.
  glm::vec3 LocalAxis() const {
    glm::vec3 a(0.0F);
    a[axis >= 0 && axis <= 2 ? axis : 1] = 1.0F;
    return a;
  }
};

}  // namespace engine

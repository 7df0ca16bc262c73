#pragma once
// The Bullet shape of one collider, built at the object's current world scale
// (the scale is baked into the shape's dimensions, so changing it rebuilds the
// shape). Owns the scaled vertex copy a triangle mesh points into.

#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Collider;
}

namespace engine::detail {

struct ColliderShape {
  // Declared before `shape`: a mesh shape points into them, so they must outlive it.
  std::vector<btScalar> vertices;
  std::vector<int> indices;
  std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
  /// The shape, or nullptr when the collider has no usable shape.
  std::unique_ptr<btCollisionShape> shape;
  /// World scale of the object when the shape was built.
  glm::vec3 scale{1.0F};
  /// True for triangle meshes (not allowed inside a dynamic body).
  bool concave = false;

  explicit operator bool() const { return shape != nullptr; }
};

/// Builds c's shape at its object's current world scale. On failure the result is empty and problem says why.
ColliderShape BuildColliderShape(const Collider& c, std::string& problem);
/// Centre of c's shape in its object's local frame (unscaled).
glm::vec3 ColliderLocalCenter(const Collider& c);
/// World scale used for c's shape (signed for meshes, absolute for primitives).
glm::vec3 ColliderShapeScale(const Collider& c);

}  // namespace engine::detail

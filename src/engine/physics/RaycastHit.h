#pragma once
// What a ray, sphere or box cast found.

#include <glm/glm.hpp>

namespace engine {

class Collider;
class GameObject;
class Rigidbody;

/// One hit of a scene query. The pointers refer into the scene and stay valid until the end of the
/// frame (objects are freed at the end of the frame in which they are destroyed); do not keep them longer.
struct RaycastHit {
  /// Point of contact on the hit surface, in world space.
  glm::vec3 point{0.0F};
  /// Unit surface normal at the point, facing the query.
  glm::vec3 normal{0.0F};
  /// Distance travelled along the query direction until contact, in world units.
  float distance = 0.0F;
  /// The collider that was hit.
  Collider* collider = nullptr;
  /// The object carrying that collider.
  GameObject* gameObject = nullptr;
  /// The body the collider belongs to, or nullptr for a static collider.
  Rigidbody* rigidbody = nullptr;
};

}  // namespace engine

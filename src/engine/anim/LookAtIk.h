#pragma once
// Turns a humanoid's head, and with a body weight its spine and chest, so
// that the face (the head's +z) looks at a point. Bones turn one after the
// other, from the spine up, each by its share of the turn still missing; with
// a head weight of 1 the head ends up facing the point exactly, within the
// clamp. Only rotations are written.

#include <glm/glm.hpp>

namespace engine {

class Transform;

/// Where to look and how much, with the meaning the usual game engines give these weights.
struct LookAtSettings {
  /// World point to look at.
  glm::vec3 position{0.0F};
  /// Overall weight, 0…1.
  float weight = 0.0F;
  /// How much the spine and chest take part, 0…1.
  float bodyWeight = 0.0F;
  /// How much the neck and head take part, 0…1.
  float headWeight = 1.0F;
  /// How much the eyes take part, 0…1 (the rider has no eyes: kept for callers, not used).
  float eyesWeight = 0.0F;
  /// 0 turns freely, 0.5 at most 90 degrees from the animated direction, 1 not at all.
  float clampWeight = 0.5F;
};

class LookAtIk {
 public:
  /// Turns the bones (spine, chest and neck may be null) so the head faces settings.position; eyeOffset is the
  /// point in the head's frame the look starts from, in world units.
  static void Solve(Transform* spine, Transform* chest, Transform* neck, Transform& head, const glm::vec3& eyeOffset,
                    const LookAtSettings& settings);
};

}  // namespace engine

#pragma once
// Analytic two-bone inverse kinematics for a limb (thigh, shin, foot or upper
// arm, forearm, hand): the middle joint bends so that the root-to-tip
// distance matches the target's (law of cosines), then the root turns the
// tip onto the target, then the whole limb rolls about the root-to-target
// axis towards the hint. A target out of reach leaves the limb straight,
// pointing at it. Bone lengths never change: only rotations are written.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class Transform;

/// What a limb should reach for; positions and rotations in world space.
struct TwoBoneIkGoal {
  /// Where the tip should be.
  glm::vec3 position{0.0F};
  /// World rotation the tip should take.
  glm::quat rotation{1.0F, 0.0F, 0.0F, 0.0F};
  /// 0 leaves the tip where the animation put it, 1 puts it on position.
  float positionWeight = 1.0F;
  /// 0 keeps the tip's animated rotation, 1 gives it rotation.
  float rotationWeight = 0.0F;
  /// Where the middle joint (knee, elbow) should point.
  glm::vec3 hintPosition{0.0F};
  /// 0 ignores the hint, 1 turns the bend plane fully towards it.
  float hintWeight = 0.0F;
  /// World direction, away from the root-to-tip line, that the middle joint bends to when the limb starts
  /// straight and no hint is given (a knee forward, an elbow back).
  glm::vec3 bendDirection{0.0F, 0.0F, 1.0F};
};

class TwoBoneIk {
 public:
  /// Turns root and mid so that tip reaches for goal; tip must be a descendant of mid, mid of root.
  static void Solve(Transform& root, Transform& mid, Transform& tip, const TwoBoneIkGoal& goal);
  /// Angle at the corner between sides b and c of a triangle whose third side is a, in radians (clamped to 0…π).
  static float TriangleAngle(float a, float b, float c);
};

}  // namespace engine

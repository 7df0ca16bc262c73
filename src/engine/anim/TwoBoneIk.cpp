/*
 * Poses a three-joint limb so that its tip moves toward a goal. Solve first bends the middle joint
 * until the root-to-tip distance fits, then swings the root to aim the tip, then rolls the limb
 * toward the hint; positions are read again between steps because the step before has moved them.
 */
#include "engine/anim/TwoBoneIk.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/math/MathUtil.h"

namespace engine {
namespace {

constexpr float kSquaredEpsilon = 1e-10F;

}  // namespace

// Law of cosines: the angle opposite side a, in radians. Sides 5, 3, 4 give acos(0), a right
// angle. The clamp turns a target out of reach into a straight limb.
float TwoBoneIk::TriangleAngle(float a, float b, float c) {
  const float denominator = 2.0F * b * c;
  if (denominator <= 0.0F) return 0.0F;
  return std::acos(std::clamp((b * b + c * c - a * a) / denominator, -1.0F, 1.0F));
}

void TwoBoneIk::Solve(Transform& root, Transform& mid, Transform& tip, const TwoBoneIkGoal& goal) {
  const float positionWeight = math::Clamp01(goal.positionWeight);
  const float rotationWeight = math::Clamp01(goal.rotationWeight);
  // Taken before the joints turn, since they carry the tip along; the end of the method restores
  // it or blends from it.
  const glm::quat animatedTipRotation = tip.Rotation();

  if (positionWeight > 0.0F) {
    const glm::vec3 a = root.Position();
    const glm::vec3 b = mid.Position();
    const glm::vec3 c = tip.Position();
    const glm::vec3 t = c + (goal.position - c) * positionWeight;
    const glm::vec3 ab = b - a;
    const glm::vec3 bc = c - b;
    const glm::vec3 at = t - a;
    const float abLength = glm::length(ab);
    const float bcLength = glm::length(bc);
    const float oldAngle = TriangleAngle(glm::length(c - a), abLength, bcLength);
    const float newAngle = TriangleAngle(glm::length(at), abLength, bcLength);

    // Bend in the plane the animation gives; a straight limb has none, so the
    // hint (or the default bend direction) decides which way the joint goes.
    glm::vec3 axis = glm::cross(ab, bc);
    // Compares the squared sine of the bend with 1e-8, so the test does not depend on limb size.
    if (glm::dot(axis, axis) < 1e-8F * abLength * abLength * bcLength * bcLength) {
      const glm::vec3 bend = goal.hintWeight > 0.0F ? goal.hintPosition - b : goal.bendDirection;
      axis = glm::cross(bend, bc);
      if (glm::dot(axis, axis) < kSquaredEpsilon) axis = glm::cross(goal.bendDirection, bc);
      if (glm::dot(axis, axis) < kSquaredEpsilon) axis = glm::cross(glm::vec3(0.0F, 0.0F, 1.0F), bc);
      if (glm::dot(axis, axis) < kSquaredEpsilon) axis = glm::cross(glm::vec3(1.0F, 0.0F, 0.0F), bc);
    }
    axis = glm::normalize(axis);
    // A positive turn about this axis bends the limb further, so a new angle smaller than the old
    // one closes the joint.
    mid.SetRotation(glm::normalize(glm::angleAxis(oldAngle - newAngle, axis) * mid.Rotation()));

    const glm::vec3 ac = tip.Position() - a;
    root.SetRotation(glm::normalize(math::FromToRotation(ac, at) * root.Rotation()));

    const float hintWeight = math::Clamp01(goal.hintWeight);
    if (hintWeight > 0.0F) {
      const glm::vec3 acNow = tip.Position() - a;
      const float acSquared = glm::dot(acNow, acNow);
      if (acSquared > kSquaredEpsilon) {
        const glm::vec3 acUnit = acNow / std::sqrt(acSquared);
        const glm::vec3 abNow = mid.Position() - a;
        const glm::vec3 ah = goal.hintPosition - a;
        const glm::vec3 abProjected = abNow - acUnit * glm::dot(abNow, acUnit);
        const glm::vec3 ahProjected = ah - acUnit * glm::dot(ah, acUnit);
        const float reach = abLength + bcLength;
        // The middle joint must stand off the root-to-tip line by about 3 % of the reach; nearer
        // to straight, its sideways direction is too uncertain to roll by.
        if (glm::dot(abProjected, abProjected) > reach * reach * 1e-3F &&
            glm::dot(ahProjected, ahProjected) > kSquaredEpsilon) {
          const glm::quat roll = math::FromToRotation(abProjected, ahProjected);
          const glm::quat weighted = math::Slerp(glm::quat(1.0F, 0.0F, 0.0F, 0.0F), roll, hintWeight);
          root.SetRotation(glm::normalize(weighted * root.Rotation()));
        }
      }
    }
  }

  if (rotationWeight > 0.0F) {
    tip.SetRotation(math::Slerp(animatedTipRotation, goal.rotation, rotationWeight));
  } else {
    tip.SetRotation(animatedTipRotation);
  }
}

}  // namespace engine

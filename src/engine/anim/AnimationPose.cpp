/*
 * Fills, mixes and compares poses slot by slot; a blend leaves both inputs untouched and returns a
 * new pose.
 */
#include "engine/anim/AnimationPose.h"

#include <algorithm>

#include "engine/math/MathUtil.h"

namespace engine {

// The fill is needed because glm may leave a default-constructed quaternion uninitialised; w comes
// first.
AnimationPose::AnimationPose() { _rotations.fill(glm::quat(1.0F, 0.0F, 0.0F, 0.0F)); }

void AnimationPose::SetRotation(HumanBodyBones bone, const glm::quat& rotation) {
  const std::size_t index = BoneIndex(bone);
  if (index < _rotations.size()) _rotations[index] = rotation;
}

void AnimationPose::SetEuler(HumanBodyBones bone, const glm::vec3& degrees) { SetRotation(bone, math::Euler(degrees)); }

AnimationPose AnimationPose::Blend(const AnimationPose& a, const AnimationPose& b, float weight) {
  const float w = math::Clamp01(weight);
  AnimationPose out;
  for (std::size_t i = 0; i < out._rotations.size(); ++i) {
    out._rotations[i] = math::Slerp(a._rotations[i], b._rotations[i], w);
  }
  // With offsets 0 and 0.4 on an axis and w 0.25, the result is 0.1.
  out._hipsOffset = a._hipsOffset + (b._hipsOffset - a._hipsOffset) * w;
  return out;
}

// Compares rotations only; the hips offset does not count.
float AnimationPose::MaxAngleDifference(const AnimationPose& a, const AnimationPose& b) {
  float most = 0.0F;
  for (std::size_t i = 0; i < a._rotations.size(); ++i) {
    most = std::max(most, math::Angle(a._rotations[i], b._rotations[i]));
  }
  return most;
}

}  // namespace engine

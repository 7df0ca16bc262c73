#pragma once
// One sample of a humanoid animation: a local rotation per bone slot, relative
// to the bind pose (whose local rotations are all the identity), and how far
// the hips are moved from their bind position.

#include <array>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/anim/HumanBodyBones.h"

namespace engine {

class AnimationPose {
 public:
  /// The bind pose: every rotation the identity, hips in place.
  AnimationPose();

  /// Local rotation of the bone.
  const glm::quat& Rotation(HumanBodyBones bone) const { return _rotations[BoneIndex(bone)]; }
  /// Sets the bone's local rotation (ignored for LastBone).
  void SetRotation(HumanBodyBones bone, const glm::quat& rotation);
  /// Sets the bone's local rotation from Euler degrees (applied z, x, y).
  void SetEuler(HumanBodyBones bone, const glm::vec3& degrees);
  /// Offset of the hips from their bind local position, in world units (the owner's frame).
  const glm::vec3& HipsOffset() const { return _hipsOffset; }
  /// Sets the hips offset, in world units.
  void SetHipsOffset(const glm::vec3& offset) { _hipsOffset = offset; }

  /// The pose weight of the way from a to b: rotations slerped, hips offset lerped (weight clamped to 0…1).
  static AnimationPose Blend(const AnimationPose& a, const AnimationPose& b, float weight);
  /// Largest angle between the same bone's rotations in a and b, in degrees.
  static float MaxAngleDifference(const AnimationPose& a, const AnimationPose& b);

 private:
  std::array<glm::quat, kHumanBoneSlots> _rotations;
  glm::vec3 _hipsOffset{0.0F};
};

}  // namespace engine

#pragma once
// The bind pose of the procedural rider: which bones exist, how they hang
// together and what they look like, for a rider of a given height (1.8 world
// units by default, feet at the origin, facing +z, +x to the rider's right).
//
// Every bone's bind local rotation is the identity, so an animation pose is
// simply each bone's local rotation. Legs, arms and hands hang along −y from
// their joint, the spine, chest, neck and head stack up along +y, and the feet
// point along +z. Plain data, no scene objects: the rig, the animator and the
// poses all read it.

#include <array>
#include <cstddef>
#include <vector>

#include <glm/glm.hpp>

#include "engine/anim/BoneShape.h"
#include "engine/anim/HumanBodyBones.h"

namespace engine {

/// One bone of the rider in its bind pose.
struct RiderBoneDefinition {
  /// The bone.
  HumanBodyBones bone = HumanBodyBones::Hips;
  /// Its parent bone; LastBone for the hips, whose parent is the rig's owner.
  HumanBodyBones parent = HumanBodyBones::LastBone;
  /// Bind position relative to the parent's origin (the owner's for the hips), in world units.
  glm::vec3 localPosition{0.0F};
  /// From the bone's origin to the far end of its segment, in the bone's frame, in world units.
  glm::vec3 segment{0.0F};
  /// Visible and collision shape.
  BoneShape shape;
  /// Share of the ragdoll's mass when the bone carries its own physics body; 0 when it rides on its parent's.
  float massShare = 0.0F;
};

class RiderSkeleton {
 public:
  /// Height of the reference rider, in world units.
  static constexpr float kReferenceHeight = 1.8F;

  /// The rider scaled to height world units (non-positive or non-finite heights fall back to the reference, logged).
  explicit RiderSkeleton(float height = kReferenceHeight);

  /// Height from the soles to the top of the head, in world units.
  float Height() const { return _height; }
  /// Height / reference height.
  float Scale() const { return _height / kReferenceHeight; }
  /// Every bone, parents before children.
  const std::vector<RiderBoneDefinition>& Bones() const { return _bones; }
  /// The bone's definition, or nullptr for a bone the rider does not have.
  const RiderBoneDefinition* Find(HumanBodyBones bone) const;
  /// True when the rider has the bone.
  bool Has(HumanBodyBones bone) const { return Find(bone) != nullptr; }
  /// Bind local position of the bone (zero for a missing bone), in world units.
  glm::vec3 BindLocalPosition(HumanBodyBones bone) const;
  /// Bind position of the bone's origin relative to the owner, in world units (zero for a missing bone).
  glm::vec3 BindModelPosition(HumanBodyBones bone) const;

 private:
  float _height;
  std::vector<RiderBoneDefinition> _bones;
  std::array<int, kHumanBoneSlots> _slot{};
};

}  // namespace engine

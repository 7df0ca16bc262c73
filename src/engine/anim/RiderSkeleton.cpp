/*
 * Holds the rider's bind pose as a flat table and answers lookups on it. ReferenceBones writes the
 * table for the reference height, the constructor scales its lengths to the requested height and
 * fills an index from bone to table row, and the lookups go through that index. Nothing here
 * changes the table after construction, so a pointer from Find stays good while the skeleton
 * object itself is neither replaced nor destroyed.
 */
#include "engine/anim/RiderSkeleton.h"

#include <cmath>

#include "engine/core/Log.h"

namespace engine {
namespace {

using B = HumanBodyBones;

BoneShape Capsule(float radius, float length, int axis, glm::vec3 center, RigColorSlot color) {
  BoneShape s;
  s.kind = BoneShapeKind::Capsule;
  s.radius = radius;
  s.length = length;
  s.axis = axis;
  s.center = center;
  s.color = color;
  return s;
}

// A limb capsule hanging from its joint along −y: it overlaps each joint by
// half a radius, so neighbouring segments read as one limb.
BoneShape Hanging(float radius, float segment, RigColorSlot color) {
  // An upper arm has radius 0.05 and segment 0.28: length 0.33 centred at y = -0.14, so it runs
  // from 0.025 above the shoulder joint to 0.025 below the elbow.
  return Capsule(radius, segment + radius, 1, glm::vec3(0.0F, -0.5F * segment, 0.0F), color);
}

RiderBoneDefinition Def(B bone, B parent, glm::vec3 localPosition, glm::vec3 segment, BoneShape shape,
                        float massShare) {
  RiderBoneDefinition d;
  d.bone = bone;
  d.parent = parent;
  d.localPosition = localPosition;
  d.segment = segment;
  d.shape = shape;
  d.massShare = massShare;
  return d;
}

// The 1.8-unit reference rider. Joint heights: hips 0.98, hip joints 0.92,
// knees 0.49, ankles 0.08, spine 1.08, chest 1.25, shoulders 1.46, elbows 1.18,
// wrists 0.93, neck 1.50, head 1.59 with its crown at 1.80. Mass shares follow
// the usual ragdoll split (pelvis and chest heavy, forearms light) and sum to 1.
std::vector<RiderBoneDefinition> ReferenceBones() {
  // The thigh, shin, upper arm and forearm lengths each serve twice, as the bone's segment and as
  // the offset of the next joint, so a change here keeps the limb joined. A change to the legs
  // also moves the soles off y = 0 unless the hips move with it.
  constexpr float kThigh = 0.43F;
  constexpr float kShin = 0.41F;
  constexpr float kUpperArm = 0.28F;
  constexpr float kForearm = 0.25F;
  constexpr float kHand = 0.09F;
  std::vector<RiderBoneDefinition> bones;
  // The order of the rows matters: the rig looks up each parent while building, so a parent has to
  // precede its children.
  bones.push_back(Def(B::Hips, B::LastBone, {0.0F, 0.98F, 0.0F}, {0.0F, 0.10F, 0.0F},
                      Capsule(0.12F, 0.38F, 0, {0.0F, -0.02F, 0.0F}, RigColorSlot::Trousers), 0.20F));
  bones.push_back(Def(B::Spine, B::Hips, {0.0F, 0.10F, 0.0F}, {0.0F, 0.17F, 0.0F},
                      Capsule(0.11F, 0.24F, 1, {0.0F, 0.085F, 0.0F}, RigColorSlot::Shirt), 0.0F));
  bones.push_back(Def(B::Chest, B::Spine, {0.0F, 0.17F, 0.0F}, {0.0F, 0.25F, 0.0F},
                      Capsule(0.13F, 0.42F, 0, {0.0F, 0.13F, 0.0F}, RigColorSlot::Shirt), 0.20F));
  bones.push_back(Def(B::Neck, B::Chest, {0.0F, 0.25F, 0.0F}, {0.0F, 0.09F, 0.0F},
                      Capsule(0.045F, 0.13F, 1, {0.0F, 0.045F, 0.0F}, RigColorSlot::Skin), 0.0F));
  BoneShape head;
  head.kind = BoneShapeKind::Sphere;
  head.radius = 0.105F;
  head.length = 0.21F;
  // The centre sits one radius above the joint, so the ball spans heights 1.59 to 1.80.
  head.center = {0.0F, 0.105F, 0.01F};
  head.color = RigColorSlot::Skin;
  bones.push_back(Def(B::Head, B::Neck, {0.0F, 0.09F, 0.0F}, {0.0F, 0.21F, 0.0F}, head, 0.08F));

  // The left side is negative x; mirroring only flips the x offset of the upper joint, as the rest
  // of the limb hangs straight down.
  for (const float side : {-1.0F, 1.0F}) {
    const bool left = side < 0.0F;
    const B upper = left ? B::LeftUpperArm : B::RightUpperArm;
    const B lower = left ? B::LeftLowerArm : B::RightLowerArm;
    const B hand = left ? B::LeftHand : B::RightHand;
    bones.push_back(Def(upper, B::Chest, {0.20F * side, 0.21F, 0.0F}, {0.0F, -kUpperArm, 0.0F},
                        Hanging(0.05F, kUpperArm, RigColorSlot::Shirt), 0.04F));
    bones.push_back(Def(lower, upper, {0.0F, -kUpperArm, 0.0F}, {0.0F, -kForearm, 0.0F},
                        Hanging(0.042F, kForearm, RigColorSlot::Skin), 0.03F));
    bones.push_back(Def(hand, lower, {0.0F, -kForearm, 0.0F}, {0.0F, -kHand, 0.0F},
                        Capsule(0.04F, 0.12F, 1, {0.0F, -0.05F, 0.0F}, RigColorSlot::Skin), 0.0F));
  }
  for (const float side : {-1.0F, 1.0F}) {
    const bool left = side < 0.0F;
    const B upper = left ? B::LeftUpperLeg : B::RightUpperLeg;
    const B lower = left ? B::LeftLowerLeg : B::RightLowerLeg;
    const B foot = left ? B::LeftFoot : B::RightFoot;
    bones.push_back(Def(upper, B::Hips, {0.10F * side, -0.06F, 0.0F}, {0.0F, -kThigh, 0.0F},
                        Hanging(0.075F, kThigh, RigColorSlot::Trousers), 0.10F));
    bones.push_back(Def(lower, upper, {0.0F, -kThigh, 0.0F}, {0.0F, -kShin, 0.0F},
                        Hanging(0.06F, kShin, RigColorSlot::Trousers), 0.09F));
    // The sole touches y = 0 under the ankle; the toes reach 0.2 ahead of it.
    bones.push_back(Def(foot, lower, {0.0F, -kShin, 0.0F}, {0.0F, 0.0F, 0.18F},
                        Capsule(0.045F, 0.26F, 2, {0.0F, -0.035F, 0.06F}, RigColorSlot::Shoes), 0.0F));
  }
  return bones;
}

}  // namespace

RiderSkeleton::RiderSkeleton(float height) : _height(height), _bones(ReferenceBones()) {
  if (!std::isfinite(height) || height <= 0.0F) {
    Log::Format(LogChannel::Warning, "[RiderSkeleton]: height {0} is not a positive length; using {1}", height,
                kReferenceHeight);
    _height = kReferenceHeight;
  }
  // Read only after the fallback has settled _height. A height of 0.9 gives 0.5, which puts the
  // hips at 0.49; mass shares are ratios and stay unscaled.
  const float s = Scale();
  // Row 0 is a real bone, the hips, so an absent bone needs -1 rather than the array's zero
  // default.
  _slot.fill(-1);
  for (std::size_t i = 0; i < _bones.size(); ++i) {
    RiderBoneDefinition& d = _bones[i];
    d.localPosition *= s;
    d.segment *= s;
    d.shape.radius *= s;
    d.shape.length *= s;
    d.shape.center *= s;
    _slot[BoneIndex(d.bone)] = static_cast<int>(i);
  }
}

const RiderBoneDefinition* RiderSkeleton::Find(HumanBodyBones bone) const {
  const std::size_t index = BoneIndex(bone);
  if (index >= _slot.size() || _slot[index] < 0) return nullptr;
  return &_bones[static_cast<std::size_t>(_slot[index])];
}

glm::vec3 RiderSkeleton::BindLocalPosition(HumanBodyBones bone) const {
  const RiderBoneDefinition* d = Find(bone);
  return d != nullptr ? d->localPosition : glm::vec3(0.0F);
}

glm::vec3 RiderSkeleton::BindModelPosition(HumanBodyBones bone) const {
  glm::vec3 p(0.0F);
  // Climbs to the hips, whose parent LastBone has no row and so ends the loop. Plain addition is
  // enough because the bind rotations are identity: a knee is 0.98 - 0.06 - 0.43 = 0.49 high.
  for (const RiderBoneDefinition* d = Find(bone); d != nullptr; d = Find(d->parent)) p += d->localPosition;
  return p;
}

}  // namespace engine

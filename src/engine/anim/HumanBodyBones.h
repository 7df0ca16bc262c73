#pragma once
// The bones of a humanoid rig, numbered as in the usual game engines so that
// bone tables written for them keep their meaning. The rider rig builds every
// bone except the two shoulders, which stay optional.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

/// A bone of a humanoid rig.
enum class HumanBodyBones : std::uint8_t {
  Hips = 0,
  LeftUpperLeg = 1,
  RightUpperLeg = 2,
  LeftLowerLeg = 3,
  RightLowerLeg = 4,
  LeftFoot = 5,
  RightFoot = 6,
  Spine = 7,
  Chest = 8,
  Neck = 9,
  Head = 10,
  LeftShoulder = 11,
  RightShoulder = 12,
  LeftUpperArm = 13,
  RightUpperArm = 14,
  LeftLowerArm = 15,
  RightLowerArm = 16,
  LeftHand = 17,
  RightHand = 18,
  /// Number of bone slots (one past the last bone).
  LastBone = 19,
};

/// Number of bone slots; arrays indexed by HumanBodyBones have this size.
inline constexpr std::size_t kHumanBoneSlots = static_cast<std::size_t>(HumanBodyBones::LastBone);

/// The slot index of a bone.
constexpr std::size_t BoneIndex(HumanBodyBones bone) { return static_cast<std::size_t>(bone); }

/// The bone's name, as used for the bone's GameObject ("Hips", "LeftUpperArm", …); empty for LastBone.
std::string_view HumanBoneName(HumanBodyBones bone);
/// The bone with that exact name, or nothing.
std::optional<HumanBodyBones> HumanBoneFromName(std::string_view name);

}  // namespace engine

/*
 * Keeps one table of bone names, ordered as the enum is numbered, and uses it both ways: indexing
 * turns a bone into its name, a search turns a name into its bone.
 */
#include "engine/anim/HumanBodyBones.h"

namespace engine {
namespace {

// A name missing at the end would still compile and leave an empty view in its slot.
constexpr std::array<std::string_view, kHumanBoneSlots> kNames = {
    "Hips",         "LeftUpperLeg",  "RightUpperLeg", "LeftLowerLeg",  "RightLowerLeg",
    "LeftFoot",     "RightFoot",     "Spine",         "Chest",         "Neck",
    "Head",         "LeftShoulder",  "RightShoulder", "LeftUpperArm",  "RightUpperArm",
    "LeftLowerArm", "RightLowerArm", "LeftHand",      "RightHand",
};

}  // namespace

std::string_view HumanBoneName(HumanBodyBones bone) {
  const std::size_t index = BoneIndex(bone);
  return index < kNames.size() ? kNames[index] : std::string_view();
}

std::optional<HumanBodyBones> HumanBoneFromName(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) return static_cast<HumanBodyBones>(i);
  }
  return std::nullopt;
}

}  // namespace engine

#pragma once
// The four end effectors of a humanoid that inverse kinematics can pull.

#include <cstddef>
#include <cstdint>

namespace engine {

/// An IK goal of a humanoid: a hand or a foot.
enum class AvatarIKGoal : std::uint8_t {
  LeftFoot = 0,
  RightFoot = 1,
  LeftHand = 2,
  RightHand = 3,
};

/// Number of IK goals.
inline constexpr std::size_t kAvatarIKGoalCount = 4;

}  // namespace engine

#pragma once
// The middle joints of the four limbs; a hint position tells IK which way a
// knee or an elbow should point.

#include <cstdint>

namespace engine {

/// An IK hint of a humanoid: the knee or elbow of the limb with the matching AvatarIKGoal.
enum class AvatarIKHint : std::uint8_t {
  LeftKnee = 0,
  RightKnee = 1,
  LeftElbow = 2,
  RightElbow = 3,
};

}  // namespace engine

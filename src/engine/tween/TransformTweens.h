#pragma once
// Tweens of a Transform: move, scale, rotate, look at. Each tween is tied to
// the transform (kill with Tweens::Kill(&transform)) and stops writing once
// the transform's object has been destroyed.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Transform.h"
#include "engine/tween/TweenSystem.h"

namespace engine {

/// Which axes a look-at tween may turn about.
enum class AxisConstraint { None, X, Y, Z };

struct TransformTweens {
  /// Moves the world position to end over seconds.
  static Tween DOMove(Transform& t, const glm::vec3& end, float seconds);
  /// Moves the local position to end over seconds.
  static Tween DOLocalMove(Transform& t, const glm::vec3& end, float seconds);
  /// Scales the local scale to end over seconds.
  static Tween DOScale(Transform& t, const glm::vec3& end, float seconds);
  /// Turns the world rotation to end over seconds.
  static Tween DORotateQuaternion(Transform& t, const glm::quat& end, float seconds);
  /// Turns the local rotation to end over seconds.
  static Tween DOLocalRotateQuaternion(Transform& t, const glm::quat& end, float seconds);
  /// Turns the world rotation to Euler degrees over seconds.
  static Tween DORotate(Transform& t, const glm::vec3& eulerDegrees, float seconds);
  /// Turns to look at a world point over seconds, optionally only about one axis.
  static Tween DOLookAt(Transform& t, const glm::vec3& point, float seconds,
                        AxisConstraint constraint = AxisConstraint::None);
  /// Kills the transform's tweens.
  static int DOKill(Transform& t, bool complete = false) { return Tweens::Kill(&t, complete); }
};

}  // namespace engine

#pragma once
// A state of an animator layer: a named, procedurally generated motion with a
// cycle length. The motion function writes a pose for a moment of the state;
// it must be a pure function of what the context gives it.

#include <cmath>
#include <functional>
#include <string>

#include "engine/anim/AnimationPose.h"
#include "engine/anim/AnimatorParameters.h"
#include "engine/anim/RiderSkeleton.h"

namespace engine {

/// What a motion sees when a state is sampled. References are valid for the call only.
struct AnimatorMotionContext {
  /// Seconds since the state was entered (game time times the animator's speed).
  float time = 0.0F;
  /// time / the state's length; not wrapped, so 2.5 is halfway through the third cycle.
  float normalizedTime = 0.0F;
  /// True for a looping state.
  bool loop = true;
  /// The animator's current parameter values.
  const AnimatorParameters& parameters;
  /// The rig's bind pose.
  const RiderSkeleton& skeleton;

  /// Where in its cycle the state is, 0…1: the fraction of normalizedTime for a loop, clamped otherwise.
  float Phase() const {
    if (!loop) return normalizedTime < 0.0F ? 0.0F : (normalizedTime > 1.0F ? 1.0F : normalizedTime);
    return normalizedTime - std::floor(normalizedTime);
  }
};

/// Writes the pose of a state at the moment the context describes; the pose starts as the bind pose.
using AnimatorMotion = std::function<void(const AnimatorMotionContext&, AnimationPose&)>;

/// One state of a layer.
struct AnimatorState {
  /// Short name ("Run"); the full path is the layer name, a dot and this ("Base Layer.Run").
  std::string name;
  /// Seconds of one cycle; cross-fade durations are fractions of it (values ≤ 0 become 1 when added).
  float length = 1.0F;
  /// True when the motion repeats; a one-shot state holds its last pose.
  bool loop = true;
  /// The motion; an empty one leaves the bind pose.
  AnimatorMotion motion;
};

}  // namespace engine

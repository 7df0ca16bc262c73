#pragma once
// The rider's procedural animations and the controller that holds them.
//
// States of "Base Layer" (cycle lengths in seconds):
//   Idle 3      standing, breathing, arms loose;
//   Run 1.2     the surfing stance: knees bent, hips low, arms out and see-sawing
//               for balance while the hips roll — the rider balances on logs, it
//               does not jog;
//   Jump 0.8    one shot: tucks knees and arms within the first 40 % and holds;
//   Dance 2     two dances blended by the float "DanceType" (0 hip sway with
//               raised arms, 1 arm pumps with knee lifts);
//   Waving 1.6  standing, right arm raised, forearm waving twice a cycle.
// Floats: "DanceType", "RunType", "IdleType" (all 0; only DanceType changes a pose).
// Poses keep the standing foot on the ground by moving the hips (PlantFeet).

#include <memory>

#include "engine/anim/AnimationPose.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/AnimatorState.h"
#include "engine/anim/RiderSkeleton.h"

namespace engine {

class RiderMotions {
 public:
  /// Cycle of the Idle state, in seconds.
  static constexpr float kIdleLength = 3.0F;
  /// Cycle of the Run state, in seconds.
  static constexpr float kRunLength = 1.2F;
  /// Length of the Jump state, in seconds.
  static constexpr float kJumpLength = 0.8F;
  /// Cycle of the Dance state, in seconds.
  static constexpr float kDanceLength = 2.0F;
  /// Cycle of the Waving state, in seconds.
  static constexpr float kWavingLength = 1.6F;

  /// The shared, read-only rider controller (built on first use; any thread may call it).
  static std::shared_ptr<const AnimatorController> Controller();
  /// A fresh rider controller, for callers that add their own states.
  static AnimatorController CreateController();

  /// Idle: breathing stance.
  static void Idle(const AnimatorMotionContext& context, AnimationPose& pose);
  /// Run: crouched, dynamic balancing surf stance.
  static void Run(const AnimatorMotionContext& context, AnimationPose& pose);
  /// Jump: knees and arms tucked.
  static void Jump(const AnimatorMotionContext& context, AnimationPose& pose);
  /// Dance: DanceSway and DancePump blended by "DanceType" (clamped to 0…1).
  static void Dance(const AnimatorMotionContext& context, AnimationPose& pose);
  /// Dance variant 0: hip sway with both arms raised.
  static void DanceSway(const AnimatorMotionContext& context, AnimationPose& pose);
  /// Dance variant 1: alternating arm pumps and knee lifts.
  static void DancePump(const AnimatorMotionContext& context, AnimationPose& pose);
  /// Waving: right arm raised, forearm waving.
  static void Waving(const AnimatorMotionContext& context, AnimationPose& pose);

  /// Sets the hips' vertical offset so that the lower ankle is at its bind height (keeps the other offsets).
  static void PlantFeet(const RiderSkeleton& skeleton, AnimationPose& pose);
};

}  // namespace engine

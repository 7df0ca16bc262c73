/*
 * Builds the rider's animator controller and computes its motions as joint angles driven by sines
 * of the cycle phase. Each motion poses torso, arms and legs through shared helpers that also
 * level the head and the feet. The grounded motions end with PlantFeet, which must come last
 * because it derives the hips' height from the finished hip and leg rotations; Jump sets that
 * height itself. Loops use whole multiples of the cycle's angle, so the end of a cycle meets its
 * start without a jump.
 */
#include "engine/anim/RiderMotions.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

using B = HumanBodyBones;

constexpr float kTau = 6.28318531F;

// The name is hashed on the first call only; later samples reuse the id.
int DanceTypeId() {
  static const int id = AnimatorParameters::Hash("DanceType");
  return id;
}

// Eases from 0 to 1 with zero slope at both edges, which must differ because their distance is the
// divisor. With edges 0 and 0.4, x = 0.1 gives t = 0.25 and a result of about 0.16.
float SmoothStep(float edge0, float edge1, float x) {
  const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0F, 1.0F);
  return t * t * (3.0F - 2.0F * t);
}

// Sets a whole leg: thigh pitch and roll, knee bend; the foot cancels both so
// the sole stays level with the hips' frame. Pitch about x: negative lifts the
// thigh forward, positive bends the knee back.
void Leg(AnimationPose& pose, bool left, float thighPitch, float thighRoll, float knee, float hipsRoll) {
  pose.SetEuler(left ? B::LeftUpperLeg : B::RightUpperLeg, {thighPitch, 0.0F, thighRoll});
  pose.SetEuler(left ? B::LeftLowerLeg : B::RightLowerLeg, {knee, 0.0F, 0.0F});
  // Callers that roll the hips subtract that roll from the thigh's, so adding it here leaves the
  // foot a constant roll. In Run the left thigh gets -10 - hipsRoll, and the foot always ends at
  // +10.
  pose.SetEuler(left ? B::LeftFoot : B::RightFoot, {-(thighPitch + knee), 0.0F, -(thighRoll + hipsRoll)});
}

// Sets a whole arm. Roll about z: the left arm rises sideways with negative
// roll, the right with positive; negative pitch swings an arm (or bends an
// elbow) forward.
void Arm(AnimationPose& pose, bool left, glm::vec3 upper, glm::vec3 lower, glm::vec3 hand = glm::vec3(0.0F)) {
  pose.SetEuler(left ? B::LeftUpperArm : B::RightUpperArm, upper);
  pose.SetEuler(left ? B::LeftLowerArm : B::RightLowerArm, lower);
  pose.SetEuler(left ? B::LeftHand : B::RightHand, hand);
}

// Spine, chest and neck pitch forward by the given degrees; the head takes
// back their sum plus headPitch so the rider looks ahead.
void Torso(AnimationPose& pose, glm::vec3 spine, glm::vec3 chest, glm::vec3 neck, glm::vec3 head) {
  pose.SetEuler(B::Spine, spine);
  pose.SetEuler(B::Chest, chest);
  pose.SetEuler(B::Neck, neck);
  // Only pitch is taken back; the head's yaw and roll add to what the spine, chest and neck
  // already turn.
  pose.SetEuler(B::Head, {head.x - (spine.x + chest.x + neck.x), head.y, head.z});
}

// Forward kinematics from the hips down to one ankle, using bind offsets and the pose's rotations.
// The pose's hips offset is left out on purpose: PlantFeet computes that offset from this result.
glm::vec3 AnkleInModel(const RiderSkeleton& skeleton, const AnimationPose& pose, bool left) {
  const B upper = left ? B::LeftUpperLeg : B::RightUpperLeg;
  const B lower = left ? B::LeftLowerLeg : B::RightLowerLeg;
  const B foot = left ? B::LeftFoot : B::RightFoot;
  const glm::vec3 knee = skeleton.BindLocalPosition(upper) + pose.Rotation(upper) * skeleton.BindLocalPosition(lower);
  const glm::vec3 ankle = knee + pose.Rotation(upper) * pose.Rotation(lower) * skeleton.BindLocalPosition(foot);
  return skeleton.BindLocalPosition(B::Hips) + pose.Rotation(B::Hips) * ankle;
}

}  // namespace

std::shared_ptr<const AnimatorController> RiderMotions::Controller() {
  // A function-local static is built once, even with concurrent first calls, and then shared by
  // every caller; const keeps one user from changing it for the others.
  static const std::shared_ptr<const AnimatorController> instance =
      std::make_shared<const AnimatorController>(CreateController());
  return instance;
}

AnimatorController RiderMotions::CreateController() {
  AnimatorController controller("Base Layer");
  controller.AddState({"Idle", kIdleLength, true, &RiderMotions::Idle});
  controller.AddState({"Run", kRunLength, true, &RiderMotions::Run});
  // The one state that does not loop: its phase stops at 1, so the tucked pose is held until the
  // state is left.
  controller.AddState({"Jump", kJumpLength, false, &RiderMotions::Jump});
  controller.AddState({"Dance", kDanceLength, true, &RiderMotions::Dance});
  controller.AddState({"Waving", kWavingLength, true, &RiderMotions::Waving});
  controller.SetDefaultState("Idle");
  controller.DeclareFloat("DanceType", 0.0F);
  controller.DeclareFloat("RunType", 0.0F);
  controller.DeclareFloat("IdleType", 0.0F);
  return controller;
}

void RiderMotions::Idle(const AnimatorMotionContext& context, AnimationPose& pose) {
  const float breath = std::sin(kTau * context.Phase());
  // Spine and chest pitch in opposite directions as the rider breathes, while Torso's compensation
  // holds the head at a steady 2 degrees overall.
  Torso(pose, {1.0F + 0.8F * breath, 0.0F, 0.0F}, {2.0F - 1.5F * breath, 0.0F, 0.0F}, {-1.0F, 0.0F, 0.0F},
        {2.0F, 0.0F, 0.0F});
  Arm(pose, true, {3.0F, 0.0F, -(6.0F + 1.5F * breath)}, {-10.0F, 0.0F, 0.0F}, {0.0F, 0.0F, -3.0F});
  Arm(pose, false, {3.0F, 0.0F, 6.0F + 1.5F * breath}, {-10.0F, 0.0F, 0.0F}, {0.0F, 0.0F, 3.0F});
  Leg(pose, true, -3.0F, -3.0F, 6.0F, 0.0F);
  Leg(pose, false, -3.0F, 3.0F, 6.0F, 0.0F);
  PlantFeet(context.skeleton, pose);
}

void RiderMotions::Run(const AnimatorMotionContext& context, AnimationPose& pose) {
  const float a = kTau * context.Phase();
  const float s = std::sin(a);
  const float c = std::cos(a);
  // Twice the cycle's frequency: the spine dips once for each side the hips roll to.
  const float s2 = std::sin(2.0F * a);
  // The hips roll from side to side; the spine and chest roll back against it
  // and the arms see-saw, as a surfer shifting weight between the feet.
  const float hipsRoll = 5.0F * s;
  pose.SetEuler(B::Hips, {0.0F, 4.0F * c, hipsRoll});
  Torso(pose, {12.0F + 2.0F * s2, -2.0F * c, -3.0F * s}, {8.0F, -2.0F * c, -2.0F * s}, {-4.0F, 0.0F, 0.0F},
        {0.0F, 0.0F, 0.0F});
  // The sine terms have opposite signs in the two legs, so one bends as the other stretches: at s
  // = 1 the left knee is at 62 degrees and the right at 74.
  Leg(pose, true, -42.0F + 4.0F * s, -10.0F - hipsRoll, 68.0F - 6.0F * s, hipsRoll);
  Leg(pose, false, -42.0F - 4.0F * s, 10.0F - hipsRoll, 68.0F + 6.0F * s, hipsRoll);
  // Adding the same swing to both rolls raises one arm while lowering the other: at s = 1 the left
  // is 77 degrees out and the right 53.
  Arm(pose, true, {-15.0F, 0.0F, -(65.0F + 12.0F * s)}, {-20.0F - 5.0F * c, 0.0F, 0.0F}, {0.0F, 0.0F, -10.0F});
  Arm(pose, false, {-15.0F, 0.0F, 65.0F - 12.0F * s}, {-20.0F + 5.0F * c, 0.0F, 0.0F}, {0.0F, 0.0F, 10.0F});
  PlantFeet(context.skeleton, pose);
}

void RiderMotions::Jump(const AnimatorMotionContext& context, AnimationPose& pose) {
  // The tuck is complete at 40% of the state's length and stays at 1 from there on. Thighs go from
  // -15 to -85 degrees and knees from 20 to 115.
  const float k = SmoothStep(0.0F, 0.4F, context.Phase());
  Torso(pose, {18.0F * k, 0.0F, 0.0F}, {8.0F * k, 0.0F, 0.0F}, {0.0F, 0.0F, 0.0F}, {6.0F * k, 0.0F, 0.0F});
  Leg(pose, true, -(15.0F + 70.0F * k), -8.0F, 20.0F + 95.0F * k, 0.0F);
  Leg(pose, false, -(15.0F + 70.0F * k), 8.0F, 20.0F + 95.0F * k, 0.0F);
  Arm(pose, true, {-(20.0F + 40.0F * k), 0.0F, -(35.0F + 25.0F * k)}, {-(25.0F + 40.0F * k), 0.0F, 0.0F});
  Arm(pose, false, {-(20.0F + 40.0F * k), 0.0F, 35.0F + 25.0F * k}, {-(25.0F + 40.0F * k), 0.0F, 0.0F});
  // Airborne: the legs pull up towards the body rather than the body sinking onto them.
  pose.SetHipsOffset({0.0F, -0.08F * k * context.skeleton.Scale(), 0.0F});
}

void RiderMotions::DanceSway(const AnimatorMotionContext& context, AnimationPose& pose) {
  const float a = kTau * context.Phase();
  const float s1 = std::sin(a);
  const float s2 = std::sin(2.0F * a);
  // Runs between 0 and 1, peaking twice per cycle, at phases 0 and 0.5.
  const float bounce = 0.5F + 0.5F * std::cos(2.0F * a);
  const float hipsRoll = 8.0F * s2;
  pose.SetEuler(B::Hips, {0.0F, 12.0F * s1, hipsRoll});
  Torso(pose, {5.0F, -6.0F * s1, -6.0F * s2}, {3.0F, -4.0F * s1, -4.0F * s2}, {0.0F, 0.0F, 0.0F},
        {0.0F, 0.0F, 8.0F * s2});
  const float thigh = -(10.0F + 18.0F * bounce);
  // Bending the knee by twice the thigh's lift tilts the shin back as far as the thigh tilts
  // forward, which keeps the foot roughly below the hip. At full bounce the thigh is at -28, the
  // knee at 56 and the foot at -28.
  Leg(pose, true, thigh, -6.0F - hipsRoll, -2.0F * thigh, hipsRoll);
  Leg(pose, false, thigh, 6.0F - hipsRoll, -2.0F * thigh, hipsRoll);
  Arm(pose, true, {-10.0F, 0.0F, -(145.0F + 12.0F * s2)}, {-(15.0F + 15.0F * bounce), 0.0F, 0.0F},
      {0.0F, 0.0F, -15.0F * s2});
  Arm(pose, false, {-10.0F, 0.0F, 145.0F - 12.0F * s2}, {-(15.0F + 15.0F * bounce), 0.0F, 0.0F},
      {0.0F, 0.0F, -15.0F * s2});
  PlantFeet(context.skeleton, pose);
}

void RiderMotions::DancePump(const AnimatorMotionContext& context, AnimationPose& pose) {
  const float a = kTau * context.Phase();
  const float s1 = std::sin(a);
  const float beat = std::sin(2.0F * a);
  // Splits the beat into its positive and negative halves, so at most one knee is lifted at a time
  // and the other leg stays the lower one that PlantFeet puts on the ground.
  const float leftUp = std::max(0.0F, beat);
  const float rightUp = std::max(0.0F, -beat);
  const float hipsRoll = 4.0F * beat;
  pose.SetEuler(B::Hips, {0.0F, 0.0F, hipsRoll});
  Torso(pose, {8.0F, 18.0F * s1, 0.0F}, {4.0F, 10.0F * s1, 0.0F}, {0.0F, -12.0F * s1, 0.0F},
        {6.0F * std::fabs(beat), -8.0F * s1, 0.0F});
  // Each knee lifts with the opposite arm's pump.
  Leg(pose, true, -(8.0F + 45.0F * leftUp), -5.0F - hipsRoll, 12.0F + 70.0F * leftUp, hipsRoll);
  Leg(pose, false, -(8.0F + 45.0F * rightUp), 5.0F - hipsRoll, 12.0F + 70.0F * rightUp, hipsRoll);
  // The arms take the other side's lift. At phase 1/8 leftUp is 1: the left thigh reaches -53
  // degrees while the right arm swings to -120 and its elbow opens from -80 to -50.
  Arm(pose, true, {-(40.0F + 80.0F * rightUp), 0.0F, -20.0F}, {-(80.0F - 30.0F * rightUp), 0.0F, 0.0F});
  Arm(pose, false, {-(40.0F + 80.0F * leftUp), 0.0F, 20.0F}, {-(80.0F - 30.0F * leftUp), 0.0F, 0.0F});
  PlantFeet(context.skeleton, pose);
}

void RiderMotions::Dance(const AnimatorMotionContext& context, AnimationPose& pose) {
  // Values outside 0 to 1 are clamped: 0 is pure sway, 1 is pure pump, and values between mix the
  // two.
  const float type = std::clamp(context.parameters.Get(DanceTypeId()), 0.0F, 1.0F);
  AnimationPose sway;
  AnimationPose pump;
  // A dance with no weight is not computed; its pose stays as constructed.
  if (type < 1.0F) DanceSway(context, sway);
  if (type > 0.0F) DancePump(context, pump);
  pose = AnimationPose::Blend(sway, pump, type);
  // Both inputs were planted on their own, but mixing joint rotations does not mix ankle heights
  // evenly, so the blended legs need their own hips height.
  PlantFeet(context.skeleton, pose);
}

void RiderMotions::Waving(const AnimatorMotionContext& context, AnimationPose& pose) {
  const float a = kTau * context.Phase();
  // Two waves per cycle against a single breath.
  const float wave = std::sin(2.0F * a);
  const float breath = std::sin(a);
  // Leans a little away from the raised arm and tilts the head towards it.
  Torso(pose, {1.0F + 0.5F * breath, 0.0F, -3.0F}, {2.0F, 0.0F, -2.0F}, {-1.0F, 0.0F, 0.0F}, {2.0F, 0.0F, 9.0F});
  Arm(pose, true, {3.0F, 0.0F, -6.0F}, {-10.0F, 0.0F, 0.0F}, {0.0F, 0.0F, -3.0F});
  // The upper arm stays raised and the forearm does the waving, its roll running from 10 to 60
  // degrees, with the hand tilting up to 10 degrees the same way.
  Arm(pose, false, {-20.0F, 0.0F, 125.0F}, {0.0F, 0.0F, 35.0F + 25.0F * wave}, {0.0F, 0.0F, 10.0F * wave});
  // Legs and resting left arm use the angles of Idle at mid-breath, so the stance barely changes
  // between the two states.
  Leg(pose, true, -3.0F, -3.0F, 6.0F, 0.0F);
  Leg(pose, false, -3.0F, 3.0F, 6.0F, 0.0F);
  PlantFeet(context.skeleton, pose);
}

// Shifts the hips vertically until the lower ankle is at its bind-pose height; the higher foot
// stays in the air. If the lower ankle ends up 0.15 above that height because the knees bend, the
// hips sink by 0.15. A second call on the same pose changes nothing.
void RiderMotions::PlantFeet(const RiderSkeleton& skeleton, AnimationPose& pose) {
  // The left ankle's bind height serves for both feet, which relies on a rig that is symmetric in
  // height.
  const float bindAnkle = skeleton.BindModelPosition(B::LeftFoot).y;
  const float lowest = std::min(AnkleInModel(skeleton, pose, true).y, AnkleInModel(skeleton, pose, false).y);
  glm::vec3 offset = pose.HipsOffset();
  // Replaces any earlier vertical offset instead of adding to it; x and z are kept.
  offset.y = bindAnkle - lowest;
  pose.SetHipsOffset(offset);
}

}  // namespace engine

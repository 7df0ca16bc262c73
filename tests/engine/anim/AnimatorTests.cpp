/*
 * Steps a rider's animator through fixed frames and checks the state it reports and the bone
 * rotations it leaves behind. Each test builds its own TestWorld and rider, gives an order such as
 * Play, CrossFade or SetFloat, and advances the world before it reads the bones. Fade timing is
 * measured on StillController, whose poses do not move, so the elbow angle shows directly how far
 * a fade has come; the other tests use the controller a new rider starts with. Fade lengths are
 * fractions of a state's length, so the expected frame counts are that fraction times the length
 * times 60 frames a second.
 */
#include <memory>

#include <gtest/gtest.h>

#include "AnimTestSupport.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/RiderMotions.h"
#include "engine/math/MathUtil.h"

namespace {

using engine::HumanBodyBones;
using quendra::test::AngleBetween;
using quendra::test::MaxBoneAngle;
using quendra::test::Rider;
using quendra::test::TestWorld;

// Seconds per default step; 90 frames make 1.5 s below, so it is a sixtieth of a second.
constexpr float kFrame = TestWorld::kFrame;

// Two still states, "Rest" and "Bent" (the left elbow at 90 degrees), each 2 s long.
std::shared_ptr<const engine::AnimatorController> StillController() {
  // The tests expect Rest to be current without calling Play, so the starting state must not
  // change when states are added here. Its empty motion leaves the elbow unrotated, the zero from
  // which the fades are measured.
  auto controller = std::make_shared<engine::AnimatorController>("Base Layer");
  controller->AddState({"Rest", 2.0F, true, {}});
  controller->AddState({"Bent", 2.0F, true, [](const engine::AnimatorMotionContext&, engine::AnimationPose& pose) {
                          pose.SetEuler(HumanBodyBones::LeftLowerArm, {-90.0F, 0.0F, 0.0F});
                        }});
  // Turns the same elbow about another axis than Bent, so a fade between the two has to cross from
  // one axis to the other and not just change an angle.
  controller->AddState({"Twisted", 2.0F, true, [](const engine::AnimatorMotionContext&, engine::AnimationPose& pose) {
                          pose.SetEuler(HumanBodyBones::LeftLowerArm, {0.0F, 90.0F, 0.0F});
                        }});
  return controller;
}

float ElbowAngle(const Rider& r) {
  // The quaternion constructor takes w first, so this is the identity. The result has no sign:
  // Bent, at -90 about x, and Twisted, at 90 about y, both read as 90.
  return AngleBetween(glm::quat(1.0F, 0.0F, 0.0F, 0.0F), r.Bone(HumanBodyBones::LeftLowerArm).LocalRotation());
}

TEST(AnimatorTest, StartsInIdleAndAdvancesOnScaledTime) {
  TestWorld w;
  const Rider r = Rider::Create(w.Scene());
  EXPECT_TRUE(r.animator->IsHumanoid());
  w.Frames(90);
  engine::AnimatorStateInfo info = r.animator->GetCurrentStateInfo();
  EXPECT_TRUE(info.IsName("Base Layer.Idle"));
  EXPECT_TRUE(info.IsName("Idle"));
  EXPECT_NEAR(info.normalizedTime, 1.5F / engine::RiderMotions::kIdleLength, 1e-4F);

  w.Time().SetTimeScale(0.5F);
  w.Frames(60);
  // 60 frames at half scale add 0.5 s to the 1.5 s already played, hence 2.0; an animator on
  // unscaled time would have reached 2.5.
  EXPECT_NEAR(r.animator->GetCurrentStateInfo().normalizedTime, 2.0F / engine::RiderMotions::kIdleLength, 1e-4F);
}

TEST(AnimatorTest, CrossFadeMovesFromTheOldPoseToTheNewOverTheNormalisedDuration) {
  TestWorld w;
  Rider r = Rider::Create(w.Scene());
  r.animator->SetController(StillController());
  w.Step();
  EXPECT_NEAR(ElbowAngle(r), 0.0F, 1e-3F);

  // A quarter of the 2 s state: 0.5 s, i.e. 30 frames.
  r.animator->CrossFade("Base Layer.Bent", 0.25F);
  EXPECT_TRUE(r.animator->IsInTransition());
  // The blend grows linearly with the frames: frame 15 of 30 expects 45 degrees. Until the last
  // frame the old state stays current and the new one is reported as next.
  for (int frame = 1; frame < 30; ++frame) {
    w.Step();
    SCOPED_TRACE(frame);
    EXPECT_NEAR(ElbowAngle(r), 90.0F * static_cast<float>(frame) / 30.0F, 0.05F);
    EXPECT_TRUE(r.animator->GetCurrentStateInfo().IsName("Rest"));
    EXPECT_TRUE(r.animator->GetNextStateInfo().IsName("Base Layer.Bent"));
  }
  w.Step();
  EXPECT_NEAR(ElbowAngle(r), 90.0F, 0.05F);
  EXPECT_FALSE(r.animator->IsInTransition());
  EXPECT_TRUE(r.animator->GetCurrentStateInfo().IsName("Bent"));
  EXPECT_FALSE(r.animator->GetNextStateInfo().valid);
}

TEST(AnimatorTest, CrossFadeToTheRunStateEndsInTheRunPose) {
  TestWorld w;
  Rider faded = Rider::Create(w.Scene(), "Faded");
  Rider direct = Rider::Create(w.Scene(), "Direct");
  w.Frames(10);
  faded.animator->CrossFade("Base Layer.Run", 0.1F);
  // Play switches at once and serves as the reference. Both orders come in the same frame, so the
  // two Run clocks stay in phase and the poses can be compared after the fade.
  direct.animator->Play("Base Layer.Run");
  w.Step();
  // One frame is about 14 percent of the 0.12 s fade, so the faded rider must still be far from
  // the Run pose.
  EXPECT_GT(MaxBoneAngle(*faded.rig, *direct.rig), 10.0F);  // mostly still Idle
  // 0.1 of the 1.2 s cycle is 0.12 s: done after about 8 frames.
  w.Frames(8);
  EXPECT_FALSE(faded.animator->IsInTransition());
  EXPECT_LT(MaxBoneAngle(*faded.rig, *direct.rig), 1e-2F);
  // MaxBoneAngle compares local rotations and says nothing about the height of the hips, which has
  // to arrive as well.
  EXPECT_NEAR(faded.Bone(HumanBodyBones::Hips).Position().y, direct.Bone(HumanBodyBones::Hips).Position().y, 1e-5F);
}

TEST(AnimatorTest, InterruptedCrossFadeContinuesFromTheShownPose) {
  TestWorld w;
  Rider r = Rider::Create(w.Scene());
  r.animator->SetController(StillController());
  w.Step();
  r.animator->CrossFade("Bent", 0.5F);
  w.Frames(30);  // halfway: 45 degrees of bend
  const glm::quat shown = r.Bone(HumanBodyBones::LeftLowerArm).LocalRotation();
  r.animator->CrossFade("Twisted", 0.5F);
  w.Step();
  // The half-bent elbow and Twisted lie about 98 degrees apart, so one of the 60 fade frames turns
  // it by about 1.6 degrees. Starting over from the full Bent pose would jump by some 45 degrees.
  EXPECT_LT(AngleBetween(shown, r.Bone(HumanBodyBones::LeftLowerArm).LocalRotation()), 2.0F);
  EXPECT_TRUE(r.animator->GetCurrentStateInfo().IsName("Bent"));
  EXPECT_TRUE(r.animator->GetNextStateInfo().IsName("Twisted"));
  // With the step above this makes 61 frames, one more than the 1 s fade needs.
  w.Frames(60);
  const glm::quat twisted = engine::math::Euler(0.0F, 90.0F, 0.0F);
  EXPECT_LT(AngleBetween(twisted, r.Bone(HumanBodyBones::LeftLowerArm).LocalRotation()), 0.05F);
}

TEST(AnimatorTest, CrossFadeToThePlayingStateOrAnUnknownOneChangesNothing) {
  TestWorld w;
  Rider r = Rider::Create(w.Scene());
  w.Frames(30);
  r.animator->CrossFade("Base Layer.Idle", 0.1F);
  EXPECT_FALSE(r.animator->IsInTransition());
  r.animator->CrossFade("Base Layer.Swim", 0.1F);
  EXPECT_FALSE(r.animator->IsInTransition());
  EXPECT_TRUE(w.Log().Contains(engine::LogChannel::Warning, "Swim"));
  w.Step();
  // 30 frames before the two calls and one after: the clock ran on. A restarted Idle would stand
  // at a single frame.
  EXPECT_NEAR(r.animator->GetCurrentStateInfo().normalizedTime, 31.0F * kFrame / engine::RiderMotions::kIdleLength,
              1e-4F);
}

TEST(AnimatorTest, DanceTypeSelectsTheDanceAndBlendsBetweenThem) {
  TestWorld w;
  Rider sway = Rider::Create(w.Scene(), "Sway");
  Rider pump = Rider::Create(w.Scene(), "Pump");
  Rider half = Rider::Create(w.Scene(), "Half");
  // Hash and name address the same parameter: the value written to pump by hash is read back by
  // name.
  const int danceType = engine::Animator::StringToHash("DanceType");
  sway.animator->SetFloat("DanceType", 0.0F);
  pump.animator->SetFloat(danceType, 1.0F);
  half.animator->SetFloat(danceType, 0.5F);
  EXPECT_EQ(pump.animator->GetFloat("DanceType"), 1.0F);
  for (const Rider* r : {&sway, &pump, &half}) r->animator->Play("Base Layer.Dance");
  w.Frames(20);

  const float apart = MaxBoneAngle(*sway.rig, *pump.rig);
  EXPECT_GT(apart, 30.0F);
  EXPECT_LT(MaxBoneAngle(*sway.rig, *half.rig), apart);
  EXPECT_LT(MaxBoneAngle(*pump.rig, *half.rig), apart);
}

TEST(AnimatorTest, UnknownParametersAreLoggedAndReadAsZero) {
  TestWorld w;
  Rider r = Rider::Create(w.Scene());
  r.animator->SetFloat("Speed", 3.0F);
  EXPECT_EQ(r.animator->GetFloat("Speed"), 0.0F);
  EXPECT_TRUE(w.Log().Contains(engine::LogChannel::Warning, "'Speed' does not exist"));
  EXPECT_EQ(r.animator->GetFloat("RunType"), 0.0F);
}

TEST(AnimatorTest, DisabledAnimatorLeavesTheBonesAlone) {
  TestWorld w;
  Rider r = Rider::Create(w.Scene());
  r.animator->Play("Base Layer.Run");
  w.Frames(5);
  r.animator->SetEnabled(false);
  engine::Transform& thigh = r.Bone(HumanBodyBones::LeftUpperLeg);
  const glm::quat held = engine::math::Euler(10.0F, 20.0F, 30.0F);
  thigh.SetLocalRotation(held);
  r.Bone(HumanBodyBones::Hips).SetLocalPosition({0.3F, 0.2F, 0.1F});
  w.Frames(30);
  // A direct Evaluate has to be ignored too while the animator is disabled, not just the update
  // that comes with each frame.
  r.animator->Evaluate(0.1F);
  EXPECT_LT(AngleBetween(thigh.LocalRotation(), held), 1e-4F);
  EXPECT_EQ(r.Bone(HumanBodyBones::Hips).LocalPosition(), glm::vec3(0.3F, 0.2F, 0.1F));

  // Enabled again, it resumes its state and owns the bones again.
  r.animator->SetEnabled(true);
  w.Step();
  EXPECT_GT(AngleBetween(thigh.LocalRotation(), held), 10.0F);
  // The animator writes the position of the hips besides the rotations, so the 0.3 set by hand is
  // gone after one frame.
  EXPECT_NEAR(r.Bone(HumanBodyBones::Hips).LocalPosition().x, 0.0F, 1e-5F);
  EXPECT_TRUE(r.animator->GetCurrentStateInfo().IsName("Run"));
}

TEST(AnimatorTest, JumpHoldsItsLastPose) {
  TestWorld w;
  Rider r = Rider::Create(w.Scene());
  r.animator->Play("Base Layer.Jump");
  w.Seconds(1.0F);
  const glm::quat tucked = r.Bone(HumanBodyBones::LeftLowerLeg).LocalRotation();
  w.Seconds(1.0F);
  // More than 2 cycles in 2 s means Jump is shorter than 1 s, so the first sample was already past
  // its end. The time goes on counting while the pose stays put.
  EXPECT_GT(r.animator->GetCurrentStateInfo().normalizedTime, 2.0F);
  EXPECT_LT(AngleBetween(tucked, r.Bone(HumanBodyBones::LeftLowerLeg).LocalRotation()), 1e-4F);
  EXPECT_GT(AngleBetween(glm::quat(1.0F, 0.0F, 0.0F, 0.0F), tucked), 90.0F);
}

// Standing states keep the lower foot's ankle at its bind height through the whole cycle.
TEST(AnimatorTest, StandingStatesKeepAFootOnTheGround) {
  for (const char* state : {"Idle", "Run", "Dance", "Waving"}) {
    SCOPED_TRACE(state);
    TestWorld w;
    Rider r = Rider::Create(w.Scene());
    r.animator->Play(state);
    // Seven shares no factor with the 72 frames of the 1.2 s Run cycle, so the 22 samples fall on
    // different phases of it instead of repeating a few.
    for (int frame = 0; frame < 150; frame += 7) {
      w.Frames(7);
      const float lowest = std::min(r.Bone(HumanBodyBones::LeftFoot).Position().y,
                                    r.Bone(HumanBodyBones::RightFoot).Position().y);
      EXPECT_NEAR(lowest, 0.08F, 1e-3F);
    }
  }
}

TEST(AnimatorTest, RunIsACrouchedStanceWithArmsOut) {
  TestWorld w;
  Rider r = Rider::Create(w.Scene());
  r.animator->Play("Run");
  w.Frames(13);
  EXPECT_LT(r.Bone(HumanBodyBones::Hips).Position().y, 0.98F - 0.1F);
  // Knees ahead of the hips, hands well away from the body and above the hips.
  EXPECT_GT(r.Bone(HumanBodyBones::LeftLowerLeg).Position().z, r.Bone(HumanBodyBones::Hips).Position().z + 0.1F);
  for (const HumanBodyBones hand : {HumanBodyBones::LeftHand, HumanBodyBones::RightHand}) {
    const glm::vec3 p = r.Bone(hand).Position();
    EXPECT_GT(std::fabs(p.x), 0.4F);
    EXPECT_GT(p.y, r.Bone(HumanBodyBones::Hips).Position().y);
  }
}

}  // namespace

/*
 * Checks how PolyIk drives an animated rider's hands, feet, head and bones. The goals set on the
 * component are handed to the animator during its pose pass, so one test listens in on that pass
 * and then compares the solved bones. The others change the goals' weights, at once or through
 * tweens, and read them back as the world's time advances. The fixture builds the rig, the
 * animator and the component in one world, whose scene owns them all.
 */
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "engine/anim/Animator.h"
#include "engine/anim/RiderRig.h"
#include "engine/math/MathUtil.h"
#include "engine/tween/TweenSystem.h"
#include "game/runner/PolyIk.h"

namespace {

using CpiTemplate::Game::Scripts::PolyIk;
using engine::AvatarIKGoal;
using engine::AvatarIKHint;
using engine::HumanBodyBones;
using quendra::test::TestWorld;
using IkTarget = PolyIk::IkTarget;

// The raw pointers refer to objects in the scene of w, so they are valid only as long as that
// world is.
class PolyIkTest : public testing::Test {
 protected:
  PolyIkTest() {
    // ToggleSmooth moves its weights through tweens, which need this system in the world to
    // advance.
    w.World().AddSystem<engine::TweenSystem>();
    auto& obj = w.Scene().CreateGameObject("Rider");
    engine::RiderRigOptions options;
    options.createBodies = false;
    // The rig comes before the animator and PolyIk on the same object, because PolyIk switches
    // itself off when the rig is not humanoid.
    engine::RiderRig::Create(obj, options);
    animator = &obj.AddComponent<engine::Animator>();
    ik = &obj.AddComponent<PolyIk>();
    target = &w.Scene().CreateGameObject("Target").GetTransform();
    pole = &w.Scene().CreateGameObject("Pole").GetTransform();
    target->SetPositionAndRotation({0.4F, 1.2F, 0.3F}, engine::math::Euler(0.0F, 90.0F, 0.0F));
    pole->SetPosition({1.0F, 1.0F, -1.0F});
  }

  TestWorld w;
  engine::Animator* animator = nullptr;
  PolyIk* ik = nullptr;
  engine::Transform* target = nullptr;
  engine::Transform* pole = nullptr;
};

// Uses a bare world instead of the fixture, which would supply a rig. After one step the component
// must have disabled itself and logged the reason.
TEST(PolyIk, ARigThatIsNotHumanoidSwitchesTheComponentOff) {
  TestWorld w;
  auto& obj = w.Scene().CreateGameObject("NoRig");
  obj.AddComponent<engine::Animator>();
  auto& ik = obj.AddComponent<PolyIk>();
  w.Step();
  EXPECT_FALSE(ik.Enabled());
  EXPECT_TRUE(w.Log().Contains(engine::LogChannel::Error, "The rig needs to be humanoid for this script to work"));
}

TEST_F(PolyIkTest, TheIkPassSetsEnabledGoalsLookAtAndOffsets) {
  ik->LeftHand = {target, pole, 0.8F, 0.5F, true};
  // Full weights on a goal that is switched off: the animator must still report 0 for it, so the
  // flag decides and not the weights.
  ik->RightHand = {target, pole, 1.0F, 1.0F, false};
  ik->LookAt = {target, 0.7F, 0.6F, 0.5F, true};
  ik->rotationOffsets = {{HumanBodyBones::Spine, {0.0F, 30.0F, 0.0F}, true},
                         {HumanBodyBones::Chest, {0.0F, 45.0F, 0.0F}, false}};
  // Runs after PolyIk's handler in the same IK pass, before the animator solves.
  struct Seen {
    // The weights start at -1, which no check expects, so a handler that never ran cannot pass for
    // a weight of 0.
    float leftWeight = -1.0F, leftRotationWeight = -1.0F, rightWeight = -1.0F, hintWeight = -1.0F;
    glm::vec3 leftPosition{0.0F}, hint{0.0F};
    glm::quat leftRotation{1.0F, 0.0F, 0.0F, 0.0F};
    engine::LookAtSettings lookAt;
    glm::quat spinePosed{1.0F, 0.0F, 0.0F, 0.0F}, chestPosed{1.0F, 0.0F, 0.0F, 0.0F};
  } seen;
  engine::Transform* spine = animator->GetBoneTransform(HumanBodyBones::Spine);
  engine::Transform* chest = animator->GetBoneTransform(HumanBodyBones::Chest);
  ASSERT_NE(spine, nullptr);
  ASSERT_NE(chest, nullptr);
  const engine::EventToken token = animator->PoseEvaluated.Subscribe([&](int) {
    seen.leftWeight = animator->GetIKPositionWeight(AvatarIKGoal::LeftHand);
    seen.leftRotationWeight = animator->GetIKRotationWeight(AvatarIKGoal::LeftHand);
    seen.rightWeight = animator->GetIKPositionWeight(AvatarIKGoal::RightHand);
    seen.leftPosition = animator->GetIKPosition(AvatarIKGoal::LeftHand);
    seen.leftRotation = animator->GetIKRotation(AvatarIKGoal::LeftHand);
    seen.hint = animator->GetIKHintPosition(AvatarIKHint::LeftElbow);
    seen.hintWeight = animator->GetIKHintPositionWeight(AvatarIKHint::LeftElbow);
    seen.lookAt = animator->LookAt();
    // Both bones are sampled here, inside the pass, because the offsets change the spine's
    // rotation afterwards and the comparison needs the pose from before that.
    seen.spinePosed = spine->LocalRotation();
    seen.chestPosed = chest->LocalRotation();
  });
  w.Step();
  // The handler writes into local variables, so it must not outlive this test body.
  animator->PoseEvaluated.Unsubscribe(token);

  EXPECT_FLOAT_EQ(seen.leftWeight, 0.8F);
  EXPECT_FLOAT_EQ(seen.leftRotationWeight, 0.5F);
  EXPECT_EQ(seen.leftPosition, target->Position());
  // A quaternion and its negative describe the same rotation, so the absolute value of the dot
  // product is compared with 1.
  EXPECT_NEAR(glm::abs(glm::dot(seen.leftRotation, target->Rotation())), 1.0F, 1e-5F);
  EXPECT_EQ(seen.hint, pole->Position());
  EXPECT_FLOAT_EQ(seen.hintWeight, 0.8F) << "the pole follows the position weight";
  EXPECT_FLOAT_EQ(seen.rightWeight, 0.0F) << "a goal switched off is not set";
  EXPECT_FLOAT_EQ(seen.lookAt.weight, 0.7F);
  // The component's look-at has no body or clamp setting of its own here, and both are expected to
  // reach the animator as 0.
  EXPECT_FLOAT_EQ(seen.lookAt.bodyWeight, 0.0F);
  EXPECT_FLOAT_EQ(seen.lookAt.headWeight, 0.6F);
  EXPECT_FLOAT_EQ(seen.lookAt.eyesWeight, 0.5F);
  EXPECT_FLOAT_EQ(seen.lookAt.clampWeight, 0.0F);
  EXPECT_EQ(seen.lookAt.position, target->Position());
  const glm::quat spineExpected = glm::inverse(seen.spinePosed) * engine::math::Euler(0.0F, 30.0F, 0.0F);
  EXPECT_NEAR(glm::abs(glm::dot(spine->LocalRotation(), spineExpected)), 1.0F, 1e-4F);
  EXPECT_NEAR(glm::abs(glm::dot(chest->LocalRotation(), seen.chestPosed)), 1.0F, 1e-4F) << "inactive offset";
}

// Each row lists the weights expected once the tween is over. Hands turn only when asked to, while
// feet get their rotation weight even with rotateWeight false. Goals outside the chosen set must
// stay at 0.
TEST_F(PolyIkTest, ToggleSmoothMovesTheWeightsOfTheChosenGoals) {
  struct Case {
    const char* name;
    IkTarget targets;
    bool rotateWeight;
    float handPosition, handRotation, footPosition, footRotation, look;
  };
  const Case cases[] = {
      {"hands", IkTarget::Hands, false, 1, 0, 0, 0, 0},
      {"hands turning", IkTarget::Hands, true, 1, 1, 0, 0, 0},
      {"feet always turn", IkTarget::Feet, false, 0, 0, 1, 1, 0},
      {"head", IkTarget::Head, false, 0, 0, 0, 0, 1},
      {"all", IkTarget::All, true, 1, 1, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one component, so the weights left by the previous row are switched off
    // first.
    ik->Toggle(IkTarget::All, false, true);
    w.Seconds(0.05F);
    ik->ToggleSmooth(c.targets, true, 0.5F, c.rotateWeight);
    w.Seconds(0.25F);
    // Halfway through the 0.5 s tween the weight must lie strictly between its ends, which tells a
    // gradual change from a jump. The exact value is left open, and only rows that move the hands
    // are checked.
    if (c.handPosition > 0.0F) {
      EXPECT_GT(ik->LeftHand.PositionWeight, 0.0F);
      EXPECT_LT(ik->LeftHand.PositionWeight, 1.0F);
    }
    // Brings the total to 0.55 s, just past the end of the tween, so the final weights can be
    // compared exactly.
    w.Seconds(0.3F);
    for (const PolyIk::IkGoal* hand : {&ik->LeftHand, &ik->RightHand}) {
      EXPECT_FLOAT_EQ(hand->PositionWeight, c.handPosition);
      EXPECT_FLOAT_EQ(hand->RotationWeight, c.handRotation);
    }
    for (const PolyIk::IkGoal* foot : {&ik->LeftFoot, &ik->RightFoot}) {
      EXPECT_FLOAT_EQ(foot->PositionWeight, c.footPosition);
      EXPECT_FLOAT_EQ(foot->RotationWeight, c.footRotation);
    }
    EXPECT_FLOAT_EQ(ik->LookAt.Weight, c.look);
    EXPECT_FLOAT_EQ(ik->LookAt.HeadWeight, c.look);
    EXPECT_FLOAT_EQ(ik->LookAt.EyesWeight, c.look);
  }
}

// Both hands start a tween of one second, and after 0.3 s the left one is switched off.
TEST_F(PolyIkTest, AToggleStopsTheRunningTweenOfItsGoal) {
  ik->ToggleSmooth(IkTarget::LeftHand, true, 1.0F, false);
  ik->ToggleSmooth(IkTarget::RightHand, true, 1.0F, false);
  w.Seconds(0.3F);
  ik->Toggle(IkTarget::LeftHand, false, false);
  // At 1.3 s both tweens would be over. Had the left one survived the toggle, it would have
  // carried its weight back up to 1.
  w.Seconds(1.0F);
  EXPECT_FLOAT_EQ(ik->LeftHand.PositionWeight, 0.0F);
  EXPECT_FLOAT_EQ(ik->RightHand.PositionWeight, 1.0F) << "the other goal's tween runs on";
}

}  // namespace

/*
 * Checks limb and look-at solving at two levels. The LimbFixture tests call TwoBoneIk::Solve on a
 * bare chain of three transforms and read the joints straight afterwards, without stepping the
 * world. The AnimatorIkTest tests go through a rider's animator: limb goals and bone overrides are
 * set in a PoseEvaluated handler, the look-at target before the step, and the bones are read after
 * it. Goals are given in world space, and a handler sets them again in each pass because their
 * weights do not last beyond the frame.
 */
#include <gtest/gtest.h>

#include "AnimTestSupport.h"
#include "engine/anim/LookAtIk.h"
#include "engine/anim/TwoBoneIk.h"
#include "engine/math/MathUtil.h"

namespace {

using engine::AvatarIKGoal;
using engine::AvatarIKHint;
using engine::HumanBodyBones;
using quendra::test::AngleBetween;
using quendra::test::Rider;
using quendra::test::TestWorld;

// A limb of two 0.5-unit bones hanging from the origin, slightly bent forward unless asked straight.
struct LimbFixture : testing::Test {
  // Makes a new chain in the same world on each call and points root, mid and tip at it, so no
  // case starts from rotations that an earlier Solve left. Chains from earlier calls stay in the
  // scene.
  void Build(bool straight) {
    root = &w.Scene().CreateGameObject("Root").GetTransform();
    mid = &w.Scene().CreateGameObject("Mid", root).GetTransform();
    tip = &w.Scene().CreateGameObject("Tip", mid).GetTransform();
    mid->SetLocalPosition({0.0F, -0.5F, 0.0F});
    tip->SetLocalPosition({0.0F, -0.5F, 0.0F});
    if (!straight) {
      // The root turns by -20 degrees about x and the middle joint by +40, which leaves the lower
      // bone at +20. The middle joint moves to about z = 0.17 while the tip stays right below the
      // root, at y = -0.94.
      root->SetLocalRotation(engine::math::Euler(-20.0F, 0.0F, 0.0F));
      mid->SetLocalRotation(engine::math::Euler(40.0F, 0.0F, 0.0F));
    }
  }
  // Catches a target that is reached by moving joints along the bones instead of turning them.
  void ExpectLengthsKept() const {
    EXPECT_NEAR(glm::length(mid->Position() - root->Position()), 0.5F, 1e-4F);
    EXPECT_NEAR(glm::length(tip->Position() - mid->Position()), 0.5F, 1e-4F);
  }
  TestWorld w;
  engine::Transform* root = nullptr;
  engine::Transform* mid = nullptr;
  engine::Transform* tip = nullptr;
};

TEST_F(LimbFixture, ReachesReachableTargets) {
  const glm::vec3 targets[] = {
      {0.0F, -0.9F, 0.1F}, {0.3F, -0.6F, 0.2F}, {0.0F, -0.3F, 0.4F}, {0.6F, 0.2F, 0.0F}, {-0.2F, -0.1F, -0.4F},
      {0.0F, -0.999F, 0.0F},
  };
  // Two bones of 0.5 can reach distances from 0 to 1. These targets lie between about 0.46 and
  // 0.999 from the root; at the last one the bend almost vanishes.
  for (const glm::vec3& target : targets) {
    SCOPED_TRACE(testing::Message() << target.x << ", " << target.y << ", " << target.z);
    // A straight limb has no bend that the solver could continue, so both starting poses are tried
    // on each target.
    for (const bool straight : {false, true}) {
      Build(straight);
      engine::TwoBoneIkGoal goal;
      goal.position = target;
      engine::TwoBoneIk::Solve(*root, *mid, *tip, goal);
      EXPECT_LT(glm::length(tip->Position() - target), 1e-3F);
      ExpectLengthsKept();
    }
  }
}

TEST_F(LimbFixture, StretchesStraightTowardsAnUnreachableTarget) {
  Build(false);
  engine::TwoBoneIkGoal goal;
  goal.position = {0.0F, -2.0F, 2.0F};
  engine::TwoBoneIk::Solve(*root, *mid, *tip, goal);
  // The target is about 2.83 away and the limb 1 long, so the unit direction is itself the
  // expected tip position, and half of it that of the middle joint.
  const glm::vec3 towards = glm::normalize(goal.position);
  EXPECT_LT(glm::length(tip->Position() - towards), 1e-3F);
  EXPECT_LT(glm::length(mid->Position() - towards * 0.5F), 1e-3F);
  ExpectLengthsKept();
}

TEST_F(LimbFixture, HintAndBendDirectionChooseWhereAStraightLimbBends) {
  struct Case {
    glm::vec3 hint;
    float hintWeight;
    glm::vec3 bend;
    float expectedSide;  // sign of the middle joint's z
  };
  // The first two cases set the hint against bendDirection, and the hint has to win; the last two
  // give the hint no weight, so bendDirection decides.
  const Case cases[] = {
      {{0.0F, -0.5F, 1.0F}, 1.0F, {0.0F, 0.0F, -1.0F}, 1.0F},
      {{0.0F, -0.5F, -1.0F}, 1.0F, {0.0F, 0.0F, 1.0F}, -1.0F},
      {{0.0F, 0.0F, 0.0F}, 0.0F, {0.0F, 0.0F, 1.0F}, 1.0F},
      {{0.0F, 0.0F, 0.0F}, 0.0F, {0.0F, 0.0F, -1.0F}, -1.0F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expectedSide);
    Build(true);
    engine::TwoBoneIkGoal goal;
    goal.position = {0.0F, -0.7F, 0.0F};
    goal.hintPosition = c.hint;
    goal.hintWeight = c.hintWeight;
    goal.bendDirection = c.bend;
    engine::TwoBoneIk::Solve(*root, *mid, *tip, goal);
    EXPECT_LT(glm::length(tip->Position() - goal.position), 1e-3F);
    // With the tip 0.7 away, the middle joint stands sqrt(0.25 - 0.1225), about 0.36, off the line
    // from root to tip, so this tests both the side and the size of the bend.
    EXPECT_GT(mid->Position().z * c.expectedSide, 0.2F);
  }
}

TEST_F(LimbFixture, HintRollsABentLimbTowardsIt) {
  Build(false);  // bent forward (+z)
  engine::TwoBoneIkGoal goal;
  goal.position = {0.0F, -0.8F, 0.0F};
  goal.hintPosition = {1.0F, -0.5F, 0.0F};
  goal.hintWeight = 1.0F;
  engine::TwoBoneIk::Solve(*root, *mid, *tip, goal);
  EXPECT_LT(glm::length(tip->Position() - goal.position), 1e-3F);
  // At a distance of 0.8 the joint stands sqrt(0.25 - 0.16) = 0.3 off the line. The hint lies
  // towards +x, so the bend has to roll a quarter turn away from +z, which leaves no z.
  EXPECT_GT(mid->Position().x, 0.25F);
  EXPECT_NEAR(mid->Position().z, 0.0F, 1e-3F);
}

TEST_F(LimbFixture, WeightsBlendPositionAndRotation) {
  Build(false);
  // Solve changes the chain, so the position and world rotation that the half weights blend from
  // are taken first.
  const glm::vec3 animated = tip->Position();
  const glm::quat animatedRotation = tip->Rotation();
  engine::TwoBoneIkGoal goal;
  goal.position = animated + glm::vec3(0.2F, 0.2F, 0.0F);
  goal.positionWeight = 0.5F;
  goal.rotation = engine::math::Euler(0.0F, 90.0F, 0.0F);
  goal.rotationWeight = 0.5F;
  engine::TwoBoneIk::Solve(*root, *mid, *tip, goal);
  EXPECT_LT(glm::length(tip->Position() - (animated + glm::vec3(0.1F, 0.1F, 0.0F))), 1e-3F);
  EXPECT_NEAR(AngleBetween(tip->Rotation(), engine::math::Slerp(animatedRotation, goal.rotation, 0.5F)), 0.0F, 0.05F);
}

TEST(AnimatorIkTest, GoalsSetInTheIkPassMoveTheHandForThatFrameOnly) {
  TestWorld w;
  Rider r = Rider::Create(w.Scene());
  // Away from the origin, so a target taken as local to the rider would miss: seen from the rider
  // it is 0.3 to the side, 1.3 up and 0.35 ahead.
  r.object->GetTransform().SetPosition({2.0F, 0.0F, 5.0F});
  const glm::vec3 target(2.3F, 1.3F, 5.35F);
  // Captured by reference, so the test can stop the goals between steps without unsubscribing.
  bool pull = true;
  int passes = 0;
  r.animator->PoseEvaluated.Subscribe([&](int layer) {
    EXPECT_EQ(layer, 0);
    ++passes;
    if (!pull) return;
    r.animator->SetIKPosition(AvatarIKGoal::RightHand, target);
    r.animator->SetIKPositionWeight(AvatarIKGoal::RightHand, 1.0F);
    r.animator->SetIKHintPosition(AvatarIKHint::RightElbow, {3.0F, 1.0F, 5.0F});
    r.animator->SetIKHintPositionWeight(AvatarIKHint::RightElbow, 1.0F);
  });
  w.Step();
  EXPECT_EQ(passes, 1);
  EXPECT_LT(glm::length(r.Bone(HumanBodyBones::RightHand).Position() - target), 1e-3F);
  // The weight is back at zero once the step is over, so a goal that is not set again has no
  // effect in the next frame.
  EXPECT_EQ(r.animator->GetIKPositionWeight(AvatarIKGoal::RightHand), 0.0F);

  pull = false;
  w.Step();
  EXPECT_GT(glm::length(r.Bone(HumanBodyBones::RightHand).Position() - target), 0.2F);
}

TEST(AnimatorIkTest, FootGoalKeepsTheFootsAnimatedRotationUnlessWeighted) {
  TestWorld w;
  Rider r = Rider::Create(w.Scene());
  const glm::quat footTurn = engine::math::Euler(0.0F, 45.0F, 0.0F);
  // The handler reads this through its reference capture, so raising it below switches on the
  // rotation goal for the second step.
  float rotationWeight = 0.0F;
  r.animator->PoseEvaluated.Subscribe([&](int) {
    r.animator->SetIKPosition(AvatarIKGoal::LeftFoot, {-0.15F, 0.3F, 0.2F});
    r.animator->SetIKPositionWeight(AvatarIKGoal::LeftFoot, 1.0F);
    r.animator->SetIKRotation(AvatarIKGoal::LeftFoot, footTurn);
    r.animator->SetIKRotationWeight(AvatarIKGoal::LeftFoot, rotationWeight);
  });
  w.Step();
  const glm::quat animated = r.Bone(HumanBodyBones::LeftFoot).Rotation();
  EXPECT_LT(glm::length(r.Bone(HumanBodyBones::LeftFoot).Position() - glm::vec3(-0.15F, 0.3F, 0.2F)), 1e-3F);
  // The leg was bent to reach the goal, yet the foot must keep the world rotation of the pose,
  // rebuilt here by multiplying the local rotations from hips to foot. The rider's root is
  // unrotated and adds nothing.
  EXPECT_LT(AngleBetween(animated, r.animator->LastPose().Rotation(HumanBodyBones::Hips) *
                                       r.animator->LastPose().Rotation(HumanBodyBones::LeftUpperLeg) *
                                       r.animator->LastPose().Rotation(HumanBodyBones::LeftLowerLeg) *
                                       r.animator->LastPose().Rotation(HumanBodyBones::LeftFoot)),
            0.05F);
  rotationWeight = 1.0F;
  w.Step();
  EXPECT_LT(AngleBetween(r.Bone(HumanBodyBones::LeftFoot).Rotation(), footTurn), 0.05F);
}

TEST(AnimatorIkTest, LookAtTurnsTheHeadWithinTheClamp) {
  struct Case {
    glm::vec3 target;  // direction from the eyes
    float clamp;
    float expectedDegreesFromAhead;
  };
  // The expected angles fit a limit of (1 - clamp) * 180 degrees: a clamp of 0.5 gives 90, 0 gives
  // 180 and 1 gives 0.
  const Case cases[] = {
      {{1.0F, 0.0F, 1.0F}, 0.5F, 45.0F},   // within 90 degrees: faced exactly
      {{1.0F, 0.0F, -1.0F}, 0.5F, 90.0F},  // 135 degrees away: stops at 90
      {{1.0F, 0.0F, 1.0F}, 0.0F, 45.0F},
      {{1.0F, 0.0F, 1.0F}, 1.0F, 0.0F},    // fully clamped: no turn
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expectedDegreesFromAhead);
    TestWorld w;
    Rider r = Rider::Create(w.Scene());
    r.animator->SetController(std::make_shared<engine::AnimatorController>());  // bind pose: head faces +z
    w.Step();
    const glm::vec3 eye = r.Bone(HumanBodyBones::Head).TransformPoint({0.0F, 0.1F, 0.09F});
    r.animator->SetLookAtPosition(eye + c.target * 100.0F);  // far: the eye turning with the head does not matter
    r.animator->SetLookAtWeight(1.0F, 0.0F, 1.0F, 0.0F, c.clamp);
    w.Step();
    const glm::vec3 forward = r.Bone(HumanBodyBones::Head).Forward();
    EXPECT_NEAR(engine::math::Angle(glm::vec3(0.0F, 0.0F, 1.0F), forward), c.expectedDegreesFromAhead, 0.5F);
    // The angle above has no sign; this tells a turn towards the +x target from one to the other
    // side. Without a turn x stays near zero, hence the small slack.
    EXPECT_GT(forward.x, c.expectedDegreesFromAhead > 0.0F ? 0.1F : -0.01F);
    // The second weight passed above is zero, and the spine must take no part in the turn.
    EXPECT_LT(AngleBetween(r.Bone(HumanBodyBones::Spine).LocalRotation(), glm::quat(1.0F, 0.0F, 0.0F, 0.0F)), 1e-3F);
  }
}

TEST(AnimatorIkTest, BoneLocalRotationOverridesThePoseForOneEvaluation) {
  TestWorld w;
  Rider r = Rider::Create(w.Scene());
  const glm::quat nod = engine::math::Euler(30.0F, 0.0F, 0.0F);
  bool set = true;
  r.animator->PoseEvaluated.Subscribe([&](int) {
    if (set) r.animator->SetBoneLocalRotation(HumanBodyBones::Neck, nod);
  });
  w.Step();
  EXPECT_LT(AngleBetween(r.animator->GetBoneTransform(HumanBodyBones::Neck)->LocalRotation(), nod), 1e-3F);
  set = false;
  w.Step();
  // More than 20 degrees away from the nod shows that the override lapsed and the neck went back
  // to the animated pose.
  EXPECT_GT(AngleBetween(r.Bone(HumanBodyBones::Neck).LocalRotation(), nod), 20.0F);
}

}  // namespace

// The rider: animation back from a ragdoll, attaching to a log, and the
// smoothed upright correction.

#include <gtest/gtest.h>

#include "RunnerFixture.h"
#include "TestWorld.h"
#include "engine/anim/Animator.h"
#include "engine/anim/RiderRig.h"
#include "engine/core/GameObject.h"
#include "engine/math/MathUtil.h"
#include "game/runner/CharacterBehaviour.h"
#include "game/runner/LogBehaviour.h"

namespace {

using namespace CpiTemplate::Game::Scripts;
using quendra::test::RunnerFixture;
using quendra::test::TestWorld;

class CharacterTest : public testing::Test, protected RunnerFixture {
 protected:
  // The upgrade level is set before Load so that the stack is built with at least the six logs
  // that Logs[5] needs.
  void SetUp() override {
    Data().SetLogUpgradeLevel(6);
    ASSERT_NE(Load(StraightLevel()), nullptr) << error;
    world.Seconds(0.5F);
  }
};

TEST_F(CharacterTest, DancingAfterARagdollBringsTheAnimationBack) {
  CharacterBehaviour& rider = Character();
  rider.ToggleRagdoll(true);
  ASSERT_TRUE(rider.RagdollEnabled);
  ASSERT_FALSE(rider._animator->Enabled());
  ASSERT_TRUE(rider._rig->IsRagdollEnabled());

  rider.ChangeAnimation(AnimationType::Dance);
  world.Step();

  EXPECT_FALSE(rider.RagdollEnabled);
  EXPECT_TRUE(rider._animator->Enabled());
  EXPECT_FALSE(rider._rig->IsRagdollEnabled());
  EXPECT_FALSE(rider.PhysicEnabled());
  EXPECT_EQ(rider.LastAnimationType(), AnimationType::Dance);
  const engine::Animator& animator = *rider._animator;
  // One frame after the change the animator may still be blending, with Dance only as the next
  // state, so either place counts.
  EXPECT_TRUE(animator.GetCurrentStateInfo().IsName("Dance") || animator.GetNextStateInfo().IsName("Dance"));
}

// Both modes reparent the rider at once. The instant one runs the callback inside the call and
// leaves CurrentLog alone; the timed one sets CurrentLog immediately and runs the callback after
// 0.2 s.
TEST_F(CharacterTest, AttachingAtOnceMovesTheRiderButKeepsItsCurrentLog) {
  CharacterBehaviour& rider = Character();
  LogBehaviour* first = Stack().Logs[0];
  LogBehaviour* other = Stack().Logs[5];
  ASSERT_EQ(rider.CurrentLog, first);
  struct Case {
    bool instance;
    LogBehaviour* currentAfter;
  };
  for (const Case c : {Case{true, first}, Case{false, other}}) {
    SCOPED_TRACE(c.instance ? "at once" : "over 0.2 s");
    rider.AttachTo(first, true, 0.0F, false, nullptr);
    // The instant attach just above does not set CurrentLog, so it is put back by hand; otherwise
    // a case could start with the log left by the previous one.
    rider.CurrentLog = first;
    int changes = 0;
    rider.AttachTo(other, c.instance, 0.2F, false, [&changes] { ++changes; });
    EXPECT_EQ(rider.CurrentLog, c.currentAfter);
    EXPECT_EQ(rider.GetTransform().Parent(), other->CharacterHolder());
    EXPECT_EQ(changes, c.instance ? 1 : 0);
    world.Seconds(0.3F);
    // For the instant case this proves that the callback does not run a second time later.
    EXPECT_EQ(changes, 1);
    EXPECT_NEAR(glm::length(rider.GetTransform().LocalPosition()), 0.0F, 1e-4F);
  }
}

TEST(CharacterBalance, AtSixtyFramesASecondEachFrameClosesAboutEightPercentOfTheTilt) {
  TestWorld w;
  auto& obj = w.Scene().CreateGameObject("Rider");
  auto& rider = obj.AddComponent<CharacterBehaviour>();
  rider.Initialize();
  ASSERT_TRUE(rider.standInBalance);
  obj.GetTransform().SetRotation(engine::math::AngleAxis(40.0F, glm::vec3(1.0F, 0.0F, 0.0F)));

  float tilt = 40.0F;
  for (int frame = 0; frame < 5; ++frame) {
    SCOPED_TRACE(frame);
    w.Step(1.0F / 60.0F);
    const float now = engine::math::Angle(obj.GetTransform().Rotation(), glm::quat(1.0F, 0.0F, 0.0F, 0.0F));
    const float closed = (tilt - now) / tilt;
    // The share closed is 5 × the frame time, 5/60 or about 0.083, of the tilt that remains: 40°
    // goes to about 36.7°, then 33.6°. The steps shrink, so the tilt fades out instead of ending
    // abruptly.
    EXPECT_NEAR(closed, 5.0F / 60.0F, 0.002F);
    tilt = now;
  }
  // With balance off, the next frame must leave the remaining tilt as it is.
  rider.ToggleBalance(false);
  w.Step(1.0F / 60.0F);
  EXPECT_NEAR(engine::math::Angle(obj.GetTransform().Rotation(), glm::quat(1.0F, 0.0F, 0.0F, 0.0F)), tilt, 1e-3F);
}

}  // namespace

// The light joints of the chain: spacing and catch-up per physics step, and
// the snapped first log riding exactly on the leading log.

#include <gtest/gtest.h>

#include "RunnerFixture.h"
#include "TestWorld.h"
#include "engine/core/GameObject.h"
#include "engine/math/MathUtil.h"
#include "game/runner/JointBehaviour.h"
#include "game/runner/LogBehaviour.h"

namespace {

using namespace CpiTemplate::Game::Scripts;
using quendra::test::RunnerFixture;
using quendra::test::TestWorld;
using Json = RunnerFixture::Json;

// One step moves the follower towards its target point, and turns it towards the rotation of the
// joint ahead, by the same share of what is left. From the origin, a half share of (0, 4.8, 6.4)
// gives (0, 2.4, 3.2), and 20° of the 40° remain.
TEST(Joint, ClosesTheGapToTwoUnitsBehindTheJointAheadByTheStepsShare) {
  struct Case {
    float step;
    glm::vec3 afterOneStep;
    float degreesLeft;
  };
  // The joint ahead is 10 units away along (0, 0.6, 0.8) and turned 40° about x; the target
  // point is 2 units short of it, (0, 4.8, 6.4). A 0.02 s step gets there; 0.01 s goes halfway.
  const Case cases[] = {
      {0.02F, {0.0F, 4.8F, 6.4F}, 0.0F},
      {0.01F, {0.0F, 2.4F, 3.2F}, 20.0F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    // The world is given the same step as the Step call below, so each case measures a single step
    // of its own length.
    TestWorld w(engine::WorldOptions{1, c.step});
    auto& ahead = w.Scene().CreateGameObject("Ahead");
    ahead.GetTransform().SetPositionAndRotation({0.0F, 6.0F, 8.0F},
                                                engine::math::AngleAxis(40.0F, glm::vec3(1.0F, 0.0F, 0.0F)));
    auto& aheadJoint = ahead.AddComponent<JointBehaviour>();
    auto& follower = w.Scene().CreateGameObject("Follower");
    auto& joint = follower.AddComponent<JointBehaviour>();
    joint.ConnectTo(&aheadJoint, false);

    w.Step(c.step);

    const glm::vec3 p = follower.GetTransform().Position();
    EXPECT_NEAR(glm::distance(p, c.afterOneStep), 0.0F, 1e-4F);
    EXPECT_NEAR(engine::math::Angle(follower.GetTransform().Rotation(), ahead.GetTransform().Rotation()),
                c.degreesLeft, 0.01F);
    // Only the full step reaches the spacing. After the half step the follower has gone 4 of the
    // 10 units and is still 6 behind.
    if (c.degreesLeft == 0.0F) {
      EXPECT_NEAR(glm::distance(p, ahead.GetTransform().Position()), 2.0F, 1e-4F);
    }
  }
}

// The follower starts at the origin, 10 units behind. Still connected, this step would carry it to
// (0, 0, 8), so an exact zero shows that Break stops the movement altogether.
TEST(Joint, ABrokenJointStaysWhereItIs) {
  TestWorld w(engine::WorldOptions{1, 0.02F});
  auto& ahead = w.Scene().CreateGameObject("Ahead");
  ahead.GetTransform().SetPosition({0.0F, 0.0F, 10.0F});
  auto& aheadJoint = ahead.AddComponent<JointBehaviour>();
  auto& joint = w.Scene().CreateGameObject("Follower").AddComponent<JointBehaviour>();
  joint.ConnectTo(&aheadJoint, false);
  joint.Break();
  w.Step(0.02F);
  EXPECT_EQ(joint.GetTransform().Position(), glm::vec3(0.0F));
  EXPECT_FALSE(joint.IsActive());
}

TEST(Joint, OverAHillTheFirstLogRidesOnTheLeaderAndEveryOtherFullOneTwoUnitsBehind) {
  RunnerFixture f;
  Json json = RunnerFixture::StraightLevel();
  json["paths"][0]["points"] = Json::array({Json::array({0.0F, 0.0F, 0.0F}), Json::array({0.0F, 25.0F, 120.0F}),
                                            Json::array({0.0F, -10.0F, 240.0F}), Json::array({0.0F, 0.0F, 400.0F})});
  ASSERT_TRUE(f.LoadAndRun(json)) << f.error;
  StackController& stack = f.Stack();
  stack.AddLog(5);
  const std::size_t followed = stack.ActiveLogs().size();
  // The loop below needs the starting log and the five added, which gives at least five gaps to
  // measure. The count also bounds the indices used on Logs.
  ASSERT_GE(followed, 6U);
  const engine::Transform& leader = RunnerFixture::Leader().GetTransform();
  float turned = 0.0F;
  // A copy, because leader is a reference whose rotation changes as the world steps.
  const glm::quat startRotation = leader.Rotation();
  for (int frame = 0; frame < 120; ++frame) {
    f.world.Step();
    const engine::Transform& first = stack.Logs[0]->GetTransform();
    ASSERT_NEAR(glm::distance(first.Position(), leader.Position()), 0.0F, 1e-4F) << "frame " << frame;
    ASSERT_NEAR(engine::math::Angle(first.Rotation(), leader.Rotation()), 0.0F, 0.01F) << "frame " << frame;
    // Starts at 1, since log 0 has no log before it and sits on the leader itself. The gap is the
    // straight distance between neighbours, not the length along the track.
    for (std::size_t i = 1; i < followed; ++i) {
      const float gap = glm::distance(stack.Logs[i]->GetTransform().Position(),
                                      stack.Logs[i - 1]->GetTransform().Position());
      ASSERT_NEAR(gap, 2.0F, 1e-3F) << "log " << i << ", frame " << frame;
    }
    // Keeps the largest turn seen, as the leader may level out again before the last frame.
    // Without it, a ride that never tilted would pass the checks above and prove little.
    turned = std::max(turned, engine::math::Angle(startRotation, leader.Rotation()));
  }
  EXPECT_GT(turned, 5.0F) << "the ride went over the hill";
}

}  // namespace

/*
 * Checks predicted flight arcs against positions worked out by hand. The fixture sets up a world
 * with a physics system and, by default, no gravity, so paths run straight unless a test uses the
 * falling variant. Tests add walls, then ask the builder for a single arc or for a chain in which
 * each arc starts where the previous one hit. The last test needs no world and pins down what an
 * empty or one-point trajectory returns.
 */
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/finish/TrajectoryBuilder.h"

namespace {

using CpiTemplate::Game::Scripts::Trajectory;
using CpiTemplate::Game::Scripts::TrajectoryBuilder;
using CpiTemplate::Game::Scripts::TrajectoryHit;
using quendra::test::TestWorld;

// A push of 1000 on mass 1 for one 0.02 s step: 20 units per second, 1 unit between samples.
constexpr float kForce = 1000.0F;
constexpr glm::vec3 kForward{0.0F, 0.0F, 1.0F};

class TrajectoryBuilderTest : public testing::Test {
 protected:
  // The step of 0.02 s belongs to kForce: 1000 × 0.02 / mass 1 gives the 20 units per second that
  // the expected positions rest on. Changing either shifts every sample.
  explicit TrajectoryBuilderTest(glm::vec3 gravity = glm::vec3(0.0F)) : w(engine::WorldOptions{0x77, 0.02F}) {
    physics = &w.World().AddSystem<engine::PhysicsWorld>();
    physics->SetGravity(gravity);
  }

  /// A static wall of thickness 1 whose near face is rotated yawDegrees about y, centred at centre.
  void AddWall(const glm::vec3& centre, float yawDegrees) {
    auto& wall = w.Scene().CreateGameObject("Wall");
    wall.GetTransform().SetPositionAndRotation(centre, engine::math::Euler(0.0F, yawDegrees, 0.0F));
    wall.AddComponent<engine::BoxCollider>().SetSize({20.0F, 20.0F, 1.0F});
    // No test here steps the world, so the new pose is handed to physics explicitly before the
    // builder queries it.
    physics->SyncTransforms();
  }

  TestWorld w;
  engine::PhysicsWorld* physics = nullptr;
};

class FallingTrajectoryTest : public TrajectoryBuilderTest {
 protected:
  // The sideways 3 is there to be ignored: if applied, it would move the end point by ½ × 3 × 25 =
  // 37.5 in x.
  FallingTrajectoryTest() : TrajectoryBuilderTest(glm::vec3(3.0F, -10.0F, 0.0F)) {}
};

TEST_F(FallingTrajectoryTest, NothingHitWithinFiveSecondsGivesOneHundredAndOnePoints) {
  const TrajectoryBuilder builder;
  const glm::vec3 start(0.0F, 5.0F, 0.0F);
  const Trajectory arc = builder.CreateTrajectory(start, kForward, kForce);
  // Samples are 1 unit apart at 20 units per second, so 0.05 s each: 100 intervals in 5 s, plus
  // the start.
  ASSERT_EQ(arc.Path.size(), 101U);
  EXPECT_FALSE(arc.Hit.isValid);
  // At t = 5 s: 20 × 5 forward, ½ × -10 × 25 down; gravity's x is not used.
  const glm::vec3 last = arc.LastPoint();
  EXPECT_NEAR(last.x, 0.0F, 1e-3F);
  EXPECT_NEAR(last.y, 5.0F - 125.0F, 1e-2F);
  EXPECT_NEAR(last.z, 100.0F, 1e-2F);
  EXPECT_EQ(arc.Path.front(), start);

  // An arc that hits nothing has no reflection to follow, so the chain ends with it.
  const auto chain = builder.CreateContinuousStaticTrajectory(start, kForward, kForce, nullptr);
  ASSERT_EQ(chain.size(), 1U);
  EXPECT_EQ(chain[0].Path.size(), 101U);
}

TEST_F(TrajectoryBuilderTest, AWallOneSampleAwayEndsAtTheSweptSphere) {
  // The face nearest the start is turned 45°: the path meets it at z = 3 - 0.5 × √2.
  AddWall({0.0F, 0.0F, 3.0F}, 45.0F);
  const TrajectoryBuilder builder;
  const Trajectory arc = builder.CreateTrajectory(glm::vec3(0.0F), kForward, kForce);
  ASSERT_TRUE(arc.Hit.isValid);
  ASSERT_EQ(arc.Path.size(), 3U) << "the start, the first sample and the end point";
  const glm::vec3 sample = arc.Path[1];
  EXPECT_NEAR(sample.z, 1.0F, 1e-4F);
  // The hit distance counts from the last sample, not from the start: about 2.28 - 1 = 1.28 here,
  // which is more than one sample step.
  EXPECT_NEAR(glm::distance(arc.LastPoint(), sample + kForward * arc.Hit.rayHit.distance), 0.0F, 1e-4F);
  // The sphere of radius 0.01 touches the face: its centre stops 0.01 along the normal short of it.
  const float face = 3.0F - 0.5F * std::sqrt(2.0F);
  // The path meets the face at 45°, so a gap of 0.01 along the normal is 0.01 × √2, about 0.014,
  // along z.
  EXPECT_NEAR(arc.LastPoint().z, face - 0.01F * std::sqrt(2.0F), 2e-3F);
  const glm::vec3 normal = glm::normalize(glm::vec3(-1.0F, 0.0F, -1.0F));
  EXPECT_NEAR(glm::dot(arc.Hit.rayHit.normal, normal), 1.0F, 1e-3F);
  EXPECT_NEAR(glm::distance(arc.Hit.hitDirection, kForward), 0.0F, 1e-5F);
  // Mirroring (0, 0, 1) at a face turned by 45° sends it off at a right angle, along -x.
  EXPECT_NEAR(glm::distance(arc.Hit.reflectionDirection, glm::vec3(-1.0F, 0.0F, 0.0F)), 0.0F, 2e-3F);
  EXPECT_NE(arc.Hit.collider, nullptr);
  EXPECT_NE(arc.Hit.transform, nullptr);
}

TEST_F(TrajectoryBuilderTest, AChainBetweenTwoWallsStopsAtTenArcs) {
  AddWall({0.0F, 0.0F, 3.0F}, 0.0F);
  AddWall({0.0F, 0.0F, -3.0F}, 0.0F);
  const TrajectoryBuilder builder;
  const auto chain = builder.CreateContinuousStaticTrajectory(glm::vec3(0.0F), kForward, kForce, nullptr);
  // The walls face each other squarely, so the path would bounce between them forever; the limit
  // of ten arcs is what ends the chain.
  ASSERT_EQ(chain.size(), 10U);
  for (std::size_t i = 0; i < chain.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(chain[i].Hit.isValid);
    const float dir = i % 2 == 0 ? 1.0F : -1.0F;
    EXPECT_NEAR(chain[i].Hit.reflectionDirection.z, -dir, 1e-4F);
    if (i > 0) {
      EXPECT_EQ(chain[i].Path.front(), chain[i - 1].LastPoint());
    }
  }

  // The second callback runs per arc and ends the chain by returning true. The arc that triggers
  // it is kept, so stopping at the third leaves three, well below the limit of ten.
  int arcs = 0;
  const auto stopped = builder.CreateContinuousDynamicTrajectory(
      glm::vec3(0.0F), kForward, kForce, [](const TrajectoryHit&) { return kForce; },
      [&arcs](const Trajectory&) { return ++arcs == 3; });
  EXPECT_EQ(stopped.size(), 3U);
}

TEST(Trajectory, LengthOfOnePointIsZeroAndLastPointOfNoneIsTheOrigin) {
  Trajectory one;
  one.Path = {glm::vec3(4.0F, 5.0F, 6.0F)};
  EXPECT_EQ(one.Lenght(), 0.0F);
  const Trajectory empty;
  EXPECT_EQ(empty.Lenght(), 0.0F);
  EXPECT_EQ(empty.LastPoint(), glm::vec3(0.0F));
  EXPECT_TRUE(empty.IsValid);
  EXPECT_FALSE(empty.Hit.isValid);
}

}  // namespace

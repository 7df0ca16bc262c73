/*
 * Feeds zero sizes, zero scales, NaN values and malformed meshes into the physics world and checks
 * that each is refused without upsetting the rest of the simulation. Tests build a scene, apply
 * the bad value, step where a transform change has to reach physics, then read the result through
 * queries, component state and the captured log. Several go on to supply a valid value and check
 * that the same object recovers. Log checks match message fragments, so rewording a warning in the
 * engine breaks them.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "PhysicsTestContext.h"
#include "engine/core/Log.h"
#include "engine/physics/MeshCollider.h"

namespace {

using engine::LogChannel;
using quendra::test::PhysicsTestContext;
using quendra::test::TestWorld;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr glm::vec3 kDown(0.0F, -1.0F, 0.0F);

// The box and the ball are created with no extent, so each has to log its own warning and stay out
// of queries. The ray at x = 0 passes through the flat box at y = 5 and must still reach the
// floor.
TEST(PhysicsRobustness, ZeroSizeCollidersAreReportedAndInert) {
  PhysicsTestContext ctx;
  ctx.CreateFloor();
  auto& flat = ctx.CreateBox("flat", {0, 5, 0}, {0, 0, 0});
  auto& ball = ctx.CreateBall("ball", {3, 5, 0}, 0.0F);
  auto& sphere = *ball.GetComponent<engine::SphereCollider>();

  EXPECT_FALSE(flat.GetComponent<engine::Collider>()->IsSimulated());
  EXPECT_FALSE(sphere.IsSimulated());
  EXPECT_TRUE(ctx.Test().Log().Contains(LogChannel::Warning, "BoxCollider on 'flat' has a zero or invalid size"));
  EXPECT_TRUE(ctx.Test().Log().Contains(LogChannel::Warning, "SphereCollider on 'ball' has a zero or invalid radius"));
  ctx.Simulate(10);  // the body without a shape still falls; nothing crashes
  EXPECT_EQ(ctx.Physics().Raycast({0, 10, 0}, kDown)->gameObject->Name(), "Floor");
  EXPECT_TRUE(ctx.Physics().OverlapSphere({0, 5, 0}, 1.0F).empty());
  EXPECT_FALSE(ctx.Physics().SphereCast({3, 20, 0}, 0.2F, kDown, 10.0F));

  // Setting a valid radius revives the collider at once, before any step. The ball then rests with
  // its centre one radius above the floor's top at y = 0, hence 0.5.
  sphere.SetRadius(0.5F);
  EXPECT_TRUE(sphere.IsSimulated());
  ctx.Simulate(150);
  EXPECT_NEAR(ball.GetTransform().Position().y, 0.5F, 0.02F) << "with a shape it lands on the floor";
}

TEST(PhysicsRobustness, ObjectsScaledUpFromZeroJoinTheSimulation) {
  PhysicsTestContext ctx;
  auto& box = ctx.CreateBox("box", {0, 0, 0}, {1, 1, 1});
  box.GetTransform().SetLocalScale(glm::vec3(0.0F));
  ctx.SimulateSingleStep();
  EXPECT_FALSE(box.GetComponent<engine::Collider>()->IsSimulated());
  // Scale 2 on a unit box gives a half height of 1, so the ray from above meets the top face at y
  // = 1. Each scale change is followed by a step before the collider is checked.
  box.GetTransform().SetLocalScale(glm::vec3(2.0F));
  ctx.SimulateSingleStep();
  const auto hit = ctx.Physics().Raycast({0, 10, 0}, kDown);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 1.0F, 1e-3F) << "the scale is part of the shape";
}

TEST(PhysicsRobustness, NonFiniteInputsAreRejectedAndLogged) {
  PhysicsTestContext ctx;
  ctx.CreateFloor();
  auto& mover = ctx.CreateBall("mover", {0, 2, 0}, 0.5F, true);
  auto& ball = ctx.CreateBall("ball", {5, 2, 0});
  auto& body = *ball.GetComponent<engine::Rigidbody>();
  ctx.SimulateSingleStep();
  auto& log = ctx.Test().Log();

  mover.GetTransform().SetPosition({kNaN, 0, 0});
  ctx.SimulateSingleStep();
  EXPECT_TRUE(log.Contains(LogChannel::Warning, "Collider on 'mover' was moved to a non-finite position"));
  // The ray at x = 0 can only meet the ball if physics kept the pose at (0, 2, 0) rather than
  // taking the NaN.
  EXPECT_EQ(ctx.Physics().Raycast({0, 10, 0}, kDown)->gameObject, &mover) << "it keeps its last pose";

  ball.GetTransform().SetPosition({kNaN, kNaN, kNaN});
  ctx.SimulateSingleStep();
  EXPECT_TRUE(log.Contains(LogChannel::Warning, "Rigidbody on 'ball' was moved to a non-finite position"));
  // Exact comparison works because gravity changes only y, so x is still the 5 the ball was
  // created with.
  EXPECT_EQ(ball.GetTransform().Position().x, 5.0F) << "put back where it was";

  // With both bad calls ignored, the next step may add nothing but gravity: the new y velocity is
  // the old one minus 9.81 times the step length.
  const glm::vec3 before = body.Velocity();
  body.AddForce({kNaN, 0, 0});
  body.SetVelocity({0, kNaN, 0});
  ctx.SimulateSingleStep();
  EXPECT_TRUE(log.Contains(LogChannel::Error, "Rigidbody on 'ball': AddForce ignored a non-finite value"));
  EXPECT_TRUE(log.Contains(LogChannel::Error, "Rigidbody on 'ball': SetVelocity ignored a non-finite value"));
  EXPECT_TRUE(std::isfinite(body.Velocity().y));
  EXPECT_NEAR(body.Velocity().y, before.y - 9.81F * PhysicsTestContext::kStep, 1e-4F);

  EXPECT_FALSE(ctx.Physics().Raycast({kNaN, 10, 0}, kDown));
  EXPECT_TRUE(log.Contains(LogChannel::Error, "PhysicsWorld::Raycast: non-finite"));
  ctx.Physics().SetGravity({0, kNaN, 0});
  EXPECT_EQ(ctx.Physics().Gravity(), glm::vec3(0, -9.81F, 0));
  body.SetMass(kNaN);
  EXPECT_EQ(body.Mass(), 1.0F);
  // Zero is replaced by some positive mass; the exact value is left open here.
  body.SetMass(0.0F);
  EXPECT_GT(body.Mass(), 0.0F);

  mover.GetTransform().SetPosition({0, 2, 0});
  ctx.Simulate(20);
  EXPECT_TRUE(std::isfinite(ball.GetTransform().Position().y)) << "the world keeps running";
}

TEST(PhysicsRobustness, BadMeshesAreRefusedAndMeshesStayOffDynamicBodies) {
  PhysicsTestContext ctx;
  auto& obj = ctx.Scene().CreateGameObject("track");
  auto& mesh = obj.AddComponent<engine::MeshCollider>();
  const std::vector<glm::vec3> positions{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  // Three vertices allow indices 0 to 2, so index 3 is out of range; the next call fails because
  // two indices do not make a triangle.
  EXPECT_FALSE(mesh.SetMesh(positions, std::vector<std::uint32_t>{0, 1, 3}).Ok());
  EXPECT_FALSE(mesh.SetMesh(positions, std::vector<std::uint32_t>{0, 1}).Ok());
  EXPECT_EQ(mesh.TriangleCount(), 0U);
  EXPECT_TRUE(ctx.Test().Log().Contains(LogChannel::Error, "MeshCollider on 'track'"));
  ASSERT_TRUE(mesh.SetMesh(positions, std::vector<std::uint32_t>{0, 2, 1}).Ok());
  EXPECT_TRUE(mesh.IsSimulated());

  // The body arrives after the mesh was accepted, so the check has to run again when components
  // change. Switching to kinematic brings the collider back, with no step in between.
  obj.AddComponent<engine::Rigidbody>();
  EXPECT_FALSE(mesh.IsSimulated());
  EXPECT_TRUE(ctx.Test().Log().Contains(LogChannel::Error, "a non-kinematic Rigidbody needs convex colliders"));
  obj.GetComponent<engine::Rigidbody>()->SetIsKinematic(true);
  EXPECT_TRUE(mesh.IsSimulated());
  ctx.SimulateSingleStep();
}

TEST(PhysicsRobustness, ComponentsEnabledBeforeThePhysicsWorldJoinIt) {
  // A bare test world is used because the collider has to exist before the physics system is
  // added; the box is then counted and hit by a ray without any step.
  TestWorld test;
  auto& box = test.Scene().CreateGameObject("box");
  box.AddComponent<engine::BoxCollider>(glm::vec3(1.0F));
  auto& physics = test.World().AddSystem<engine::PhysicsWorld>();
  EXPECT_EQ(physics.GetStats().colliders, 1);
  EXPECT_TRUE(physics.Raycast({0, 10, 0}, kDown));
}

}  // namespace

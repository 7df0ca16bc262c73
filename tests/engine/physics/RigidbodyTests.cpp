/*
 * Checks how dynamic, kinematic and sleeping bodies move by stepping a small scene and comparing
 * velocities and poses with values worked out by hand. Each test, and each case of a table-driven
 * test, builds its own PhysicsTestContext, so no motion or world setting carries over. Forces,
 * MovePosition and transform changes are made first, then a step runs, and only then are their
 * results read from the body, the transform or a raycast. Expected numbers are built from kDt, so
 * they follow the context's step length.
 */
#include <gtest/gtest.h>

#include <string>

#include "PhysicsTestContext.h"
#include "engine/physics/ForceMode.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/RigidbodyConstraints.h"

namespace {

using engine::ForceMode;
using engine::RigidbodyConstraints;
using quendra::test::PhysicsTestContext;
constexpr float kDt = PhysicsTestContext::kStep;

// The tolerance applies to each axis separately, not to the distance between the vectors. Failures
// are reported from inside this helper, so table-driven callers need SCOPED_TRACE to show which
// case broke.
void ExpectVecNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A ball in empty space: no gravity, no drag, so only what the test applies changes its motion.
engine::Rigidbody& FloatingBall(PhysicsTestContext& ctx, float mass = 1.0F) {
  auto& body = *ctx.CreateBall("ball", {0, 10, 0}, 0.5F, false, mass).GetComponent<engine::Rigidbody>();
  // Gravity and angular drag are switched off here, but linear drag keeps its default. The
  // velocity checks that use this ball therefore rely on that default being zero. The returned
  // reference is usable only while ctx lives.
  body.SetUseGravity(false);
  body.SetAngularDrag(0.0F);
  return body;
}

TEST(PhysicsRigidbody, HelloWorldBallFallsAndRestsOnTheFloor) {
  PhysicsTestContext ctx;
  ctx.CreateFloor();
  auto& ball = ctx.CreateBall("ball", {0, 3, 0}, 0.5F);
  auto& body = *ball.GetComponent<engine::Rigidbody>();
  ctx.SimulateSingleStep();
  // One step of gravity gives 9.81 * 0.02 = 0.1962 units/s downwards.
  EXPECT_NEAR(body.Velocity().y, -9.81F * kDt, 1e-4F);
  EXPECT_LT(ball.GetTransform().Position().y, 3.0F) << "the pose is written back after the step";

  // The ball's centre has 2.5 units to fall, which takes about 0.71 s or 36 steps. The 150 steps
  // (3 s) leave the rest for the contact to settle, with the centre one radius above the floor.
  ctx.Simulate(150);
  EXPECT_NEAR(ball.GetTransform().Position().y, 0.5F, 0.02F);
  EXPECT_NEAR(glm::length(body.Velocity()), 0.0F, 0.05F);
  // The moment of falling asleep is not pinned to a step, so the test polls for it up to a limit.
  EXPECT_TRUE(ctx.Test().StepUntil([&] { return body.IsSleeping(); }, 300, kDt)) << "a resting body falls asleep";
}

TEST(PhysicsRigidbody, ForceModesChangeVelocityAsDocumented) {
  struct Case {
    ForceMode mode;
    float expectedSpeed;  // after one 0.02 s step, for 10 units along x on a 2 kg body
  };
  // The expected speeds are 0.1, 0.2, 5 and 10. A mass other than 1 is needed to tell the modes
  // apart: at 1 kg Force would equal Acceleration, and Impulse would equal VelocityChange.
  const Case cases[] = {
      {ForceMode::Force, 10.0F / 2.0F * kDt},
      {ForceMode::Acceleration, 10.0F * kDt},
      {ForceMode::Impulse, 10.0F / 2.0F},
      {ForceMode::VelocityChange, 10.0F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    PhysicsTestContext ctx;
    auto& body = FloatingBall(ctx, 2.0F);
    body.AddForce({10, 0, 0}, c.mode);
    EXPECT_EQ(body.Velocity(), glm::vec3(0.0F)) << "forces wait for the step";
    ctx.SimulateSingleStep();
    ExpectVecNear(body.Velocity(), {c.expectedSpeed, 0, 0}, 1e-5F);
    // No force is added before this second step. If the first one were kept, the Force case would
    // reach 0.2 instead of staying at 0.1.
    ctx.SimulateSingleStep();
    SCOPED_TRACE("applied once");
    ExpectVecNear(body.Velocity(), {c.expectedSpeed, 0, 0}, 1e-5F);
  }
}

TEST(PhysicsRigidbody, TorqueModesChangeAngularVelocityAsDocumented) {
  // Solid 2 kg ball of radius 0.5: inertia 2/5 m r² = 0.2 kg·m².
  struct Case {
    ForceMode mode;
    float expectedSpin;
  };
  // The expected spins are 0.1, 0.02, 5 and 1 rad/s. As with forces, only Force and Impulse divide
  // by the inertia, and only Force and Acceleration scale with the step.
  const Case cases[] = {
      {ForceMode::Force, 1.0F / 0.2F * kDt},
      {ForceMode::Acceleration, 1.0F * kDt},
      {ForceMode::Impulse, 1.0F / 0.2F},
      {ForceMode::VelocityChange, 1.0F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    PhysicsTestContext ctx;
    auto& body = FloatingBall(ctx, 2.0F);
    body.AddTorque({0, 1, 0}, c.mode);
    ctx.SimulateSingleStep();
    ExpectVecNear(body.AngularVelocity(), {0, c.expectedSpin, 0}, 1e-4F);
  }
}

TEST(PhysicsRigidbody, ForceAtAPositionAlsoTurnsTheBody) {
  PhysicsTestContext ctx;
  auto& body = FloatingBall(ctx, 2.0F);
  // The point is given in world space, one unit from the centre and so outside the 0.5 radius; the
  // lever arm need not end on the shape. The impulse still counts in full for linear motion, 10 /
  // 2 = 5. The resulting spin also needs any cap on angular speed to lie above 50 rad/s.
  body.AddForceAtPosition({0, 0, 10}, body.Position() + glm::vec3(1, 0, 0), ForceMode::Impulse);
  ctx.SimulateSingleStep();
  ExpectVecNear(body.Velocity(), {0, 0, 5}, 1e-4F);
  // Torque impulse (1, 0, 0) × (0, 0, 10) = (0, -10, 0) over the inertia 0.2.
  ExpectVecNear(body.AngularVelocity(), {0, -50, 0}, 1e-3F);
}

TEST(PhysicsRigidbody, FrozenAxesDoNotMove) {
  struct Case {
    const char* name;
    RigidbodyConstraints constraints;
    // In both vectors 1 marks a free axis and 0 a frozen one.
    glm::vec3 linearFree;
    glm::vec3 angularFree;
  };
  const Case cases[] = {
      {"none", RigidbodyConstraints::None, {1, 1, 1}, {1, 1, 1}},
      {"position x", RigidbodyConstraints::FreezePositionX, {0, 1, 1}, {1, 1, 1}},
      {"position y and z",
       RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezePositionZ,
       {1, 0, 0},
       {1, 1, 1}},
      {"rotation x and z",
       RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ,
       {1, 1, 1},
       {0, 1, 0}},
      {"all", RigidbodyConstraints::FreezeAll, {0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsTestContext ctx;
    auto& body = FloatingBall(ctx);
    // With gravity on, a frozen y axis has to withstand an acceleration as well as the starting
    // velocity.
    body.SetUseGravity(true);
    body.SetConstraints(c.constraints);
    const glm::vec3 start = body.Position();
    const glm::quat startRotation = body.Rotation();
    body.SetVelocity({1, 2, 3});
    body.SetAngularVelocity({1, 2, 3});
    // Five steps are 0.1 s, so free axes travel about 0.1, 0.14 (0.2 less the fall) and 0.3 units,
    // all well above the 0.01 threshold.
    ctx.Simulate(5);
    const glm::vec3 moved = body.Position() - start;
    for (int axis = 0; axis < 3; ++axis) {
      if (c.linearFree[axis] == 0.0F) {
        // Exact comparison: a frozen axis may not drift even by a rounding error.
        EXPECT_EQ(moved[axis], 0.0F) << "axis " << axis;
      } else {
        EXPECT_GT(std::abs(moved[axis]), 0.01F) << "axis " << axis;
      }
      // Only frozen axes are checked for spin; nothing is asserted about the free ones.
      if (c.angularFree[axis] == 0.0F) {
        EXPECT_EQ(body.AngularVelocity()[axis], 0.0F) << "axis " << axis;
      }
    }
    // With even one rotation axis free the orientation may change, so the whole quaternion is
    // compared only when all three are frozen.
    if (c.angularFree == glm::vec3(0.0F)) {
      EXPECT_EQ(body.Rotation(), startRotation);
    }
  }
}

TEST(PhysicsRigidbody, KinematicBodyFollowsItsTransformAndPushesDynamicOnes) {
  PhysicsTestContext ctx;
  ctx.CreateFloor();
  auto& pusher = ctx.CreateBox("pusher", {-3, 0.5F, 0}, {1, 1, 1});
  auto& kinematic = pusher.AddComponent<engine::Rigidbody>();
  kinematic.SetIsKinematic(true);
  auto& ball = ctx.CreateBall("ball", {0, 0.5F, 0});
  ctx.Simulate(10);
  EXPECT_EQ(pusher.GetTransform().Position(), glm::vec3(-3, 0.5F, 0)) << "gravity does not move kinematic bodies";

  // Forty moves of 0.1 take the box from x = -3 to 1, which puts its front face at 1.5. The 1.4
  // limit for the ball's centre lies just behind that face, so a ball left at its start or passed
  // through by the box fails.
  for (int i = 0; i < 40; ++i) {
    pusher.GetTransform().Translate({0.1F, 0, 0});
    ctx.SimulateSingleStep();
  }
  EXPECT_NEAR(pusher.GetTransform().Position().x, 1.0F, 1e-4F) << "contacts do not move kinematic bodies";
  EXPECT_GT(ball.GetTransform().Position().x, 1.4F) << "the ball was pushed ahead of the box";

  kinematic.MovePosition({-10, 0.5F, 0});
  EXPECT_NEAR(pusher.GetTransform().Position().x, 1.0F, 1e-4F) << "MovePosition waits for the step";
  ctx.SimulateSingleStep();
  EXPECT_NEAR(pusher.GetTransform().Position().x, -10.0F, 1e-4F);
  // The downward ray shows that the collider in the physics world moved to x = -10 too, not just
  // the transform.
  EXPECT_EQ(ctx.Physics().Raycast({-10, 10, 0}, {0, -1, 0})->gameObject, &pusher);
}

TEST(PhysicsRigidbody, GravityIsAWorldSettingBodiesMayOptOutOf) {
  struct Case {
    const char* name;
    std::optional<glm::vec3> gravity;  // none: the default
    bool useGravity;
    glm::vec3 expectedVelocity;
  };
  const Case cases[] = {
      {"default", std::nullopt, true, {0, -9.81F * kDt, 0}},
      {"sideways", glm::vec3(0, 0, 5), true, {0, 0, 5 * kDt}},
      {"opted out", std::nullopt, false, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsTestContext ctx;
    auto& body = *ctx.CreateBall("ball", {0, 10, 0}).GetComponent<engine::Rigidbody>();
    ctx.SimulateSingleStep();  // the setting also reaches bodies that already exist
    // Clears the 0.1962 units/s of fall gained in the step above, which would otherwise be added
    // to every expected velocity.
    body.SetVelocity(glm::vec3(0.0F));
    body.SetUseGravity(c.useGravity);
    if (c.gravity) ctx.Physics().SetGravity(*c.gravity);
    EXPECT_EQ(ctx.Physics().Gravity(), c.gravity.value_or(glm::vec3(0, -9.81F, 0)));
    ctx.SimulateSingleStep();
    ExpectVecNear(body.Velocity(), c.expectedVelocity, 1e-5F);
  }
}

TEST(PhysicsRigidbody, GameCodeMovingADynamicBodyTeleportsIt) {
  PhysicsTestContext ctx;
  auto& ball = ctx.CreateBall("ball", {0, 10, 0});
  ctx.Simulate(3);
  ball.GetTransform().SetPosition({5, 20, 0});
  // This is the fourth step of falling, so a kept fall speed lowers the ball by about 0.016 and a
  // reset one by about 0.004. The bounds below accept both; what they rule out is a return to the
  // old pose.
  ctx.SimulateSingleStep();
  const glm::vec3 p = ball.GetTransform().Position();
  EXPECT_EQ(p.x, 5.0F);
  EXPECT_LT(p.y, 20.0F);
  EXPECT_GT(p.y, 19.9F);
}

TEST(PhysicsRigidbody, SwitchingKinematicKeepsTheVelocityItIsGiven) {
  PhysicsTestContext ctx;
  auto& body = FloatingBall(ctx);
  body.SetVelocity({0, 0, 5});
  ctx.SimulateSingleStep();
  body.SetIsKinematic(true);
  EXPECT_EQ(body.Velocity(), glm::vec3(0, 0, 5));
  const glm::vec3 parked = body.Position();
  ctx.Simulate(3);
  EXPECT_EQ(body.Position(), parked) << "a kinematic body does not integrate its velocity";

  // The launch from a path: back to the simulation and a new velocity in the same frame.
  body.SetIsKinematic(false);
  // The velocity is set after the switch to dynamic, with no step in between, so it has to replace
  // the stored (0, 0, 5) at once.
  body.SetVelocity({0, 3, 4});
  EXPECT_EQ(body.Velocity(), glm::vec3(0, 3, 4));
  ctx.SimulateSingleStep();
  // One step moves the body by (0, 0.06, 0.08). A leftover of the old velocity would show as 0.1
  // along z.
  ExpectVecNear(body.Position(), parked + glm::vec3(0, 3, 4) * kDt, 1e-5F);
}

TEST(PhysicsRigidbody, DragSlowsByOneOverOnePlusDragTimesStep) {
  PhysicsTestContext ctx;
  auto& body = FloatingBall(ctx);
  body.SetDrag(5.0F);
  body.SetVelocity({10, 0, 0});
  ctx.SimulateSingleStep();
  // The result is 10 / 1.1 = 9.0909. The tolerance is tight enough to reject the similar formulas
  // 10 * (1 - 0.1) = 9 and 10 * exp(-0.1) = 9.048.
  EXPECT_NEAR(body.Velocity().x, 10.0F / (1.0F + 5.0F * kDt), 1e-4F);
}

TEST(PhysicsRigidbody, TimeScaleZeroStopsTheSimulation) {
  PhysicsTestContext ctx;
  auto& ball = ctx.CreateBall("ball", {0, 10, 0});
  ctx.Test().Time().SetTimeScale(0.0F);
  ctx.Simulate(10);
  // Exact equality, because even a single step of gravity would lower the ball by about 0.004.
  EXPECT_EQ(ball.GetTransform().Position(), glm::vec3(0, 10, 0));
  ctx.Test().Time().SetTimeScale(1.0F);
  ctx.SimulateSingleStep();
  EXPECT_LT(ball.GetTransform().Position().y, 10.0F);
}

TEST(PhysicsRigidbody, ChildCollidersShapeTheBody) {
  PhysicsTestContext ctx;
  ctx.CreateFloor();
  auto& body = ctx.Scene().CreateGameObject("body");
  body.GetTransform().SetPosition({0, 5, 0});
  // The body's own object has no collider; its only shape is the foot two units below. Freezing
  // rotation keeps it upright, so the resting heights can be worked out from the offsets.
  body.AddComponent<engine::Rigidbody>().SetConstraints(RigidbodyConstraints::FreezeRotation);
  auto& foot = ctx.Scene().CreateGameObject("foot", &body.GetTransform());
  foot.GetTransform().SetLocalPosition({0, -2, 0});
  foot.AddComponent<engine::BoxCollider>(glm::vec3(1.0F));
  ctx.Simulate(150);
  // The foot's bottom (2.5 below the body) rests on the floor.
  EXPECT_NEAR(body.GetTransform().Position().y, 2.5F, 0.03F);
  EXPECT_NEAR(foot.GetTransform().Position().y, 0.5F, 0.03F);
}

// Bodies added after their colliders pick up the colliders below them, but not the ones a nearer body owns;
// a velocity set before the body is first built is the one it starts with.
TEST(PhysicsRigidbody, BodyAddedLaterTakesTheCollidersBelowItAndItsVelocity) {
  PhysicsTestContext ctx;
  auto& outer = ctx.Scene().CreateGameObject("outer");
  outer.GetTransform().SetPosition({0, 5, 0});
  // The leg carries no components. It puts the foot two levels below outer, so the search for
  // colliders has to go deeper than direct children.
  auto& leg = ctx.Scene().CreateGameObject("leg", &outer.GetTransform());
  auto& foot = ctx.Scene().CreateGameObject("foot", &leg.GetTransform());
  foot.AddComponent<engine::BoxCollider>(glm::vec3(1.0F));
  auto& inner = ctx.Scene().CreateGameObject("inner", &outer.GetTransform());
  inner.GetTransform().SetLocalPosition({5, 0, 0});
  auto& innerBody = inner.AddComponent<engine::Rigidbody>();
  innerBody.SetUseGravity(false);
  auto& innerBox = ctx.Scene().CreateGameObject("inner box", &inner.GetTransform());
  innerBox.AddComponent<engine::BoxCollider>(glm::vec3(1.0F));
  // Steps once while outer has no Rigidbody, so the foot's collider is already in the scene and
  // has to join the body added next.
  ctx.SimulateSingleStep();

  auto& body = outer.AddComponent<engine::Rigidbody>();
  body.SetUseGravity(false);
  body.SetVelocity({0, 0, 10});
  ctx.Simulate(10);
  EXPECT_NEAR(outer.GetTransform().Position().z, 10 * 10 * kDt, 1e-3F) << "the velocity set before the build";
  EXPECT_EQ(foot.GetComponent<engine::BoxCollider>()->AttachedRigidbody(), &body);
  EXPECT_EQ(innerBox.GetComponent<engine::BoxCollider>()->AttachedRigidbody(), &innerBody);
  // Ten steps at 10 units/s carry the body to z = 2. The foot is one unit wide, so a ray at z = 2
  // would miss it if its collider had stayed at z = 0.
  const auto hit = ctx.Physics().Raycast({0, 10, 0.0F + 10 * 10 * kDt}, {0, -1, 0}, 20.0F);
  ASSERT_TRUE(hit.has_value()) << "the foot moves with the body it joined";
  EXPECT_EQ(hit->gameObject, &foot);
  EXPECT_EQ(hit->rigidbody, &body);
}

TEST(PhysicsRigidbody, ContinuousDetectionStopsFastBodiesAtThinGeometry) {
  struct Case {
    engine::CollisionDetectionMode mode;
    bool stopsOnTop;
  };
  const Case cases[] = {{engine::CollisionDetectionMode::Discrete, false},
                        {engine::CollisionDetectionMode::Continuous, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    PhysicsTestContext ctx;
    // A single-sided quad, like the top of a track without thickness.
    auto& sheet = ctx.Scene().CreateGameObject("sheet");
    const std::vector<glm::vec3> corners{{-5, 0, -5}, {5, 0, -5}, {-5, 0, 5}, {5, 0, 5}};
    // Both triangles are wound so that their normals point up, towards the falling log. A failed
    // SetMesh must end the test, since without a sheet the Discrete case would pass for the wrong
    // reason.
    ASSERT_TRUE(
        sheet.AddComponent<engine::MeshCollider>().SetMesh(corners, std::vector<std::uint32_t>{0, 2, 1, 1, 2, 3}).Ok());
    // The log spans y 0.875 to 1.125. One step takes its centre to about -0.2 and its top to about
    // -0.075, so it is wholly below the sheet without overlapping it at the end of a step.
    auto& log = ctx.CreateBox("log", {0, 1, 0}, {1, 0.25F, 2});
    auto& body = log.AddComponent<engine::Rigidbody>();
    body.SetCollisionDetectionMode(c.mode);
    body.SetVelocity({0, -60, 0});  // 1.2 units per step: more than the log is thick
    ctx.Simulate(10);
    // A stopped log stays above the sheet, while one that passed through is near y = -11 after ten
    // steps, so the -0.01 limit separates them clearly.
    EXPECT_EQ(log.GetTransform().Position().y > -0.01F, c.stopsOnTop) << log.GetTransform().Position().y;
  }
}

TEST(PhysicsRigidbody, SleepHoldsABodyUntilWokenOrPushed) {
  PhysicsTestContext ctx;
  auto& ball = ctx.CreateBall("ball", {0, 10, 0});
  auto& body = *ball.GetComponent<engine::Rigidbody>();
  ctx.SimulateSingleStep();
  body.Sleep();
  EXPECT_TRUE(body.IsSleeping());
  const glm::vec3 held = body.Position();
  // The body hangs in mid-air with gravity on, so an unchanged position can only come from it
  // being asleep.
  ctx.Simulate(5);
  EXPECT_EQ(body.Position(), held);
  body.AddForce({0, 0, 1}, ForceMode::VelocityChange);
  ctx.SimulateSingleStep();
  EXPECT_FALSE(body.IsSleeping());
  EXPECT_NE(body.Position(), held);
  body.Sleep();
  body.WakeUp();
  EXPECT_FALSE(body.IsSleeping());
}

// What happens to a kinematic body's object while it is kinematic (another layer, another parent)
// counts once it turns dynamic: the body lands on the floor only when its new layer meets the floor's.
TEST(PhysicsRigidbody, AKinematicBodyTurnedDynamicTakesTheLayerAndParentItWasGivenMeanwhile) {
  constexpr int kIgnored = 9;
  for (const bool meets : {true, false}) {
    SCOPED_TRACE(meets ? "moved to a layer that meets the floor" : "moved to a layer that ignores it");
    PhysicsTestContext ctx;
    ctx.Physics().IgnoreLayerCollision(kIgnored, 0);
    ctx.CreateFloor();
    auto& holder = ctx.Scene().CreateGameObject("holder");
    holder.GetTransform().SetPosition({3, 0, 0});
    auto& ball = ctx.CreateBall("ball", {0, 2, 0}, 0.5F, true);
    auto& child = ctx.Scene().CreateGameObject("child", &ball.GetTransform());
    child.AddComponent<engine::SphereCollider>(0.5F);  // two colliders: a compound body
    // The ball starts on the opposite layer to the one it ends on. A body that kept its first
    // layer would therefore give the wrong result in both cases.
    ball.SetLayer(meets ? kIgnored : 0);
    ctx.Simulate(3);
    ball.SetLayer(meets ? 0 : kIgnored);
    // Passing true keeps the world position. The holder stands at x = 3, so a ball that kept its
    // local position instead would fail the check for x = 0.
    ball.GetTransform().SetParent(&holder.GetTransform(), true);
    ctx.Simulate(3);
    ball.GetComponent<engine::Rigidbody>()->SetIsKinematic(false);
    // In 2 s a ball that meets nothing falls about 19.6 units, far past the -5 limit, while one
    // that meets the floor needs only about 0.55 s to land.
    ctx.Simulate(100);
    if (meets) {
      EXPECT_NEAR(ball.GetTransform().Position().y, 0.5F, 0.05F);
    } else {
      EXPECT_LT(ball.GetTransform().Position().y, -5.0F);
    }
    EXPECT_NEAR(ball.GetTransform().Position().x, 0.0F, 1e-3F) << "kept its place under the new parent";
  }
}

TEST(PhysicsRigidbody, RemovingTheRigidbodyLeavesAStaticCollider) {
  PhysicsTestContext ctx;
  auto& ball = ctx.CreateBall("ball", {0, 10, 0});
  ctx.Simulate(5);
  ctx.Scene().Destroy(*ball.GetComponent<engine::Rigidbody>());
  // Destruction takes effect at the end of the frame, so a step has to pass before the resting
  // position is recorded.
  ctx.SimulateSingleStep();
  const glm::vec3 left = ball.GetTransform().Position();
  ctx.Simulate(5);
  EXPECT_EQ(ball.GetTransform().Position(), left);
  // The ray shows both halves of the result: the collider is still there to be hit, and it no
  // longer belongs to a body.
  const auto hit = ctx.Physics().Raycast({0, 20, 0}, {0, -1, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->gameObject, &ball);
  EXPECT_EQ(hit->rigidbody, nullptr);
}

}  // namespace

/*
 * Exercises virtual cameras that follow a target, the CameraBrain that picks and blends them, and
 * the Camera's screen projection. The fixture puts Camera and CameraBrain on one object and a bare
 * target on another; MakeCam then adds virtual cameras aimed at that target. A test changes the
 * target or the cameras, steps the world and reads the brain's transform, because the brain moves
 * its object only during a frame. The blend curve and projection tests need neither the fixture
 * nor a step.
 */
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "engine/camera/Camera.h"
#include "engine/camera/CameraBrain.h"
#include "engine/math/MathUtil.h"

namespace {

using quendra::test::TestWorld;

// The raw pointers refer to objects held by the scene inside w, so they are valid only as long as
// the fixture's world.
struct CameraFixture : testing::Test {
  CameraFixture() {
    w.World().AddSystem<engine::CameraSystem>();
    auto& camObj = w.Scene().CreateGameObject("Main Camera");
    camObj.SetTag("MainCamera");
    camera = &camObj.AddComponent<engine::Camera>();
    brain = &camObj.AddComponent<engine::CameraBrain>();
    target = &w.Scene().CreateGameObject("Target");
  }
  engine::VirtualCamera& MakeCam(const char* name, glm::vec3 offset) {
    auto& obj = w.Scene().CreateGameObject(name);
    auto& vcam = obj.AddComponent<engine::VirtualCamera>();
    vcam.Body->m_FollowOffset = offset;
    // Without damping the camera reaches its offset in a single step, which lets the tests compare
    // exact positions after one frame.
    vcam.Body->m_Damping = glm::vec3(0.0F);
    vcam.SetFollow(&target->GetTransform());
    vcam.SetLookAt(&target->GetTransform());
    return vcam;
  }
  TestWorld w;
  engine::Camera* camera = nullptr;
  engine::CameraBrain* brain = nullptr;
  engine::GameObject* target = nullptr;
};

TEST_F(CameraFixture, FollowOffsetAndLookAt) {
  MakeCam("Follow", {0, 5, -10});
  target->GetTransform().SetPosition({0, 0, 100});
  w.Step();
  const glm::vec3 p = brain->GetTransform().Position();
  EXPECT_NEAR(p.y, 5.0F, 1e-4F);
  EXPECT_NEAR(p.z, 90.0F, 1e-4F);
  const glm::vec3 fwd = brain->GetTransform().Forward();
  // From (0, 5, 90) to the target at (0, 0, 100) the direction is (0, -5, 10), or about (0, -0.45,
  // 0.89) once normalised.
  EXPECT_GT(fwd.z, 0.8F);
  EXPECT_LT(fwd.y, 0.0F);
  EXPECT_EQ(engine::Camera::Main(), camera);
}

// The follow offset is turned by the target's yaw: at 90 degrees forward becomes +x, so 10 units
// behind is x = -10.
TEST_F(CameraFixture, OffsetTurnsWithTargetYaw) {
  MakeCam("Follow", {0, 0, -10});
  target->GetTransform().SetEulerAngles({0, 90, 0});
  w.Step();
  EXPECT_NEAR(brain->GetTransform().Position().x, -10.0F, 1e-3F);
}

TEST_F(CameraFixture, SwitchBlendsWithDefaultBlendOrCuts) {
  auto& a = MakeCam("A", {0, 0, -10});
  auto& b = MakeCam("B", {0, 20, -10});
  // With both cameras active B would win, being the more recently activated, so it is switched off
  // before the first step.
  b.GetGameObject().SetActive(false);
  w.Step();
  EXPECT_EQ(brain->ActiveVirtualCamera(), &a);
  brain->m_DefaultBlend = {engine::CameraBlendDefinition::Style::EaseInOut, 1.0F, {}};
  a.GetGameObject().SetActive(false);
  b.GetGameObject().SetActive(true);
  w.Step();
  EXPECT_TRUE(brain->IsBlending());
  EXPECT_NEAR(brain->GetTransform().Position().y, 0.0F, 1e-3F) << "the first blend frame shows the old framing";
  w.Seconds(0.5F);
  // The curve is steepest here, at 1.5 times the average speed: 30 units a second, or 0.5 a frame
  // at 60 fps. The tolerance therefore allows about one frame of offset.
  EXPECT_NEAR(brain->GetTransform().Position().y, 10.0F, 0.6F) << "ease-in-out is half way at half time";
  // Brings the total past the one-second blend, so the blend must have finished.
  w.Seconds(0.55F);
  EXPECT_FALSE(brain->IsBlending());
  EXPECT_NEAR(brain->GetTransform().Position().y, 20.0F, 1e-3F);

  brain->m_DefaultBlend = {engine::CameraBlendDefinition::Style::Cut, 0.0F, {}};
  b.GetGameObject().SetActive(false);
  a.GetGameObject().SetActive(true);
  w.Step();
  EXPECT_FALSE(brain->IsBlending());
  EXPECT_NEAR(brain->GetTransform().Position().y, 0.0F, 1e-3F);
}

TEST_F(CameraFixture, HighestPriorityThenMostRecentIsLive) {
  auto& a = MakeCam("A", {0, 0, -10});
  auto& b = MakeCam("B", {0, 0, -20});
  w.Step();
  EXPECT_EQ(brain->ActiveVirtualCamera(), &b) << "equal priority: the most recently activated";
  // A has to exceed B's priority, since on a tie B stays live.
  a.Priority = 20;
  w.Step();
  EXPECT_EQ(brain->ActiveVirtualCamera(), &a);
}

// The expected weights follow 3t² - 2t³ for EaseInOut (0.1875 - 0.03125 = 0.15625), t³ for HardIn
// and 1 - (1 - t)³ for HardOut. The last row runs past the duration of 1 and must hold at 1, and
// Cut is complete from time zero.
TEST(CameraBlendDefinition, WeightsAtKnownPoints) {
  using Style = engine::CameraBlendDefinition::Style;
  struct Case {
    Style style;
    float t;
    float weight;
  };
  const Case cases[] = {{Style::Linear, 0.25F, 0.25F},   {Style::EaseInOut, 0.5F, 0.5F},
                        {Style::EaseInOut, 0.25F, 0.15625F}, {Style::Cut, 0.0F, 1.0F},
                        {Style::HardIn, 0.5F, 0.125F},   {Style::HardOut, 0.5F, 0.875F},
                        {Style::EaseInOut, 2.0F, 1.0F}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    engine::CameraBlendDefinition def{c.style, 1.0F, {}};
    EXPECT_NEAR(def.Evaluate(c.t), c.weight, 1e-5F);
  }
}

TEST(Camera, ScreenAndWorldPointsRoundTrip) {
  TestWorld w;
  auto& obj = w.Scene().CreateGameObject("Cam");
  auto& cam = obj.AddComponent<engine::Camera>();
  obj.GetTransform().SetPosition({1, 2, 3});
  obj.GetTransform().SetEulerAngles({10, 20, 0});
  const glm::vec3 world(4, 1, 20);
  // The z of a screen point carries depth along the view direction; without it the way back could
  // not tell which point on the ray was meant.
  const glm::vec3 screen = cam.WorldToScreenPoint(world, 450, 975);
  const glm::vec3 back = cam.ScreenToWorldPoint(screen, 450, 975);
  EXPECT_NEAR(back.x, world.x, 1e-2F);
  EXPECT_NEAR(back.y, world.y, 1e-2F);
  EXPECT_NEAR(back.z, world.z, 1e-2F);
  // A point five units straight ahead lands in the middle of the 450 by 975 view, with depth 5.
  const glm::vec3 centre = cam.WorldToScreenPoint(obj.GetTransform().Position() + obj.GetTransform().Forward() * 5.0F, 450, 975);
  EXPECT_NEAR(centre.x, 225.0F, 1e-2F);
  EXPECT_NEAR(centre.y, 487.5F, 1e-2F);
  EXPECT_NEAR(centre.z, 5.0F, 1e-3F);
}

}  // namespace

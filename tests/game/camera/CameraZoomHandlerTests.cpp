/*
 * Raises stack count events and checks how the zoom handler moves the follow camera's offset. A
 * count becomes a zoom value between 0 and 1, a tween carries the current value there, and the
 * offset is the starting offset plus that share of a fixed motion vector. The handler records this
 * motion from the camera that is live when it first finds one, so the fixture selects a camera,
 * creates the handler and then steps a frame.
 */
#include <gtest/gtest.h>

#include <string>

#include "TestWorld.h"
#include "engine/camera/CameraBrain.h"
#include "engine/math/MathUtil.h"
#include "engine/tween/TweenSystem.h"
#include "game/camera/CameraController.h"
#include "game/camera/CameraZoomHandler.h"
#include "game/runner/StackController.h"

namespace {

using CpiTemplate::Game::Scripts::CameraController;
using CpiTemplate::Game::Scripts::CameraType;
using CpiTemplate::Game::Scripts::CameraZoomHandler;
using CpiTemplate::Game::Scripts::StackController;
using quendra::test::TestWorld;

class CameraZoomHandlerTest : public testing::Test {
 protected:
  static constexpr glm::vec3 kOffset{0.0F, 15.0F, -27.0F};

  CameraZoomHandlerTest() {
    w.World().AddSystem<engine::CameraSystem>();
    w.World().AddSystem<engine::TweenSystem>();
    auto& main = w.Scene().CreateGameObject("Main Camera");
    main.SetTag("MainCamera");
    main.AddComponent<engine::Camera>();
    main.AddComponent<engine::CameraBrain>();
    for (auto type : {CameraType::BoosterCamera, CameraType::FollowCamera}) {
      auto& obj = w.Scene().CreateGameObject("Cam" + std::to_string(static_cast<int>(type)));
      // Pitch and yaw are both non-zero, so a zoom along a world axis instead of the camera's own
      // view would miss the expected offset.
      obj.GetTransform().SetEulerAngles({22.0F, 30.0F, 0.0F});
      cams[static_cast<int>(type)] = &obj.AddComponent<engine::VirtualCamera>();
      cams[static_cast<int>(type)]->Body->m_FollowOffset = kOffset;
    }
    auto& controllerObj = w.Scene().CreateGameObject("CameraController");
    // Kept inactive until the map is filled, so the controller starts with its cameras in place.
    controllerObj.SetActive(false);
    auto& controller = controllerObj.AddComponent<CameraController>();
    controller._cameras.Set(CameraType::BoosterCamera, cams[0]);
    controller._cameras.Set(CameraType::FollowCamera, cams[1]);
    controllerObj.SetActive(true);
    // Computed before a test can turn the camera, so it matches the motion the handler records at
    // start.
    back = cams[1]->GetTransform().Forward() * -10.0F;
  }

  // Lives outside the constructor so that a derived fixture can leave it out.
  void SetUp() override {
    CameraController::ChangeCamera(CameraType::FollowCamera);
    zoom = &w.Scene().CreateGameObject("Zoom").AddComponent<CameraZoomHandler>();
    w.Step();
  }

  glm::vec3 FollowOffset() const { return cams[1]->Body->m_FollowOffset; }

  TestWorld w;
  engine::VirtualCamera* cams[2] = {};
  CameraZoomHandler* zoom = nullptr;
  /// The follow camera's offset change at full zoom: 10 units against its view.
  glm::vec3 back{0.0F};
};

TEST_F(CameraZoomHandlerTest, StackCountsGiveZoomTargets) {
  struct Case {
    int count;
    float zoom;
  };
  // The events carry the total count, not a change: the zoom is count / 100, capped at 1, so 150
  // gives the same as 100 and a final 0 returns to the start. At 50 the camera has moved 5 of its
  // 10 units.
  const Case cases[] = {{50, 0.5F}, {100, 1.0F}, {150, 1.0F}, {0, 0.0F}};
  ASSERT_EQ(zoom->CamMotionData().size(), 1U);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    StackController::LogAdded.Raise(c.count);
    // Longer than the half-second tween, so the value has arrived.
    w.Seconds(0.6F);
    EXPECT_NEAR(zoom->CurrentValue(), c.zoom, 1e-5F);
    const glm::vec3 expected = kOffset + back * c.zoom;
    EXPECT_NEAR(glm::distance(FollowOffset(), expected), 0.0F, 1e-4F);
  }
}

TEST_F(CameraZoomHandlerTest, ASecondChangeTweensOnFromTheValueReached) {
  StackController::LogAdded.Raise(100);
  w.Seconds(0.25F);
  const float reached = zoom->CurrentValue();
  // The bounds make sure the first tween is interrupted on its way, neither barely begun nor
  // finished.
  ASSERT_GT(reached, 0.3F);
  ASSERT_LT(reached, 0.99F);
  StackController::LogRemoved.Raise(20);
  constexpr int kFrames = 6;
  w.Frames(kFrames);
  const float elapsed = static_cast<float>(kFrames) * TestWorld::kFrame;
  const float ease = engine::EvaluateEase(engine::Tweens::Manager().DefaultEase(), elapsed / 0.5F);
  // The new tween starts at the reached value and takes its own full 0.5 s. From 0.8, for example,
  // an ease of 0.5 would give 0.8 + (0.2 - 0.8) × 0.5 = 0.5. The tolerance allows for frame
  // timing.
  EXPECT_NEAR(zoom->CurrentValue(), reached + (0.2F - reached) * ease, 0.02F);
  w.Seconds(0.5F);
  EXPECT_NEAR(zoom->CurrentValue(), 0.2F, 1e-5F);
  EXPECT_NEAR(glm::distance(FollowOffset(), kOffset + back * 0.2F), 0.0F, 1e-4F);
}

TEST_F(CameraZoomHandlerTest, TheRecordedCameraKeepsZoomingAfterASwitch) {
  CameraController::ChangeCamera(CameraType::BoosterCamera);
  // Turns the follow camera after its motion was recorded. Were the direction read again now, the
  // offset would move along the new view and miss the expected 2.5 units along the old one.
  cams[1]->GetTransform().SetEulerAngles({0.0F, 0.0F, 0.0F});
  StackController::LogAdded.Raise(25);
  w.Seconds(0.6F);
  EXPECT_EQ(zoom->CamMotionData().size(), 1U);
  EXPECT_NEAR(glm::distance(FollowOffset(), kOffset + back * 0.25F), 0.0F, 1e-4F) << "motion as recorded at start";
  EXPECT_EQ(cams[0]->Body->m_FollowOffset, kOffset);
}

class CameraZoomHandlerBeforeAnyCamera : public CameraZoomHandlerTest {
 protected:
  // Selects no camera and creates no handler, so zoom is null until the test sets it.
  void SetUp() override {}
};

TEST_F(CameraZoomHandlerBeforeAnyCamera, RecordsOnTheFirstFrameWithALiveCamera) {
  zoom = &w.Scene().CreateGameObject("Zoom").AddComponent<CameraZoomHandler>();
  // Without a live camera the handler waits and records nothing; it tries again on later frames
  // instead of giving up after the first.
  w.Frames(3);
  EXPECT_TRUE(zoom->CamMotionData().empty());
  CameraController::ChangeCamera(CameraType::FollowCamera);
  w.Step();
  ASSERT_EQ(zoom->CamMotionData().size(), 1U);
  EXPECT_EQ(zoom->CamMotionData()[0].first.Cam, cams[1]);
  StackController::LogAdded.Raise(100);
  w.Seconds(0.6F);
  EXPECT_NEAR(glm::distance(FollowOffset(), kOffset + back), 0.0F, 1e-4F);
}

}  // namespace

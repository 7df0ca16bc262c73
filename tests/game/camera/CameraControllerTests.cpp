/*
 * Drives the camera controller through its static calls and checks the result on the virtual
 * cameras and on the brain of the main camera. A change of camera selects a virtual camera at
 * once, while blends and their completion callbacks need world frames, so the tests step between
 * changes. The last two tests leave the controller out and check how a camera target trails its
 * source object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestWorld.h"
#include "engine/camera/CameraBrain.h"
#include "game/camera/CameraController.h"
#include "game/camera/CameraTarget.h"

namespace {

using CpiTemplate::Game::Scripts::CameraController;
using CpiTemplate::Game::Scripts::CameraTarget;
using CpiTemplate::Game::Scripts::CameraType;
using quendra::test::TestWorld;

class CameraControllerTest : public testing::Test {
 protected:
  // The brain sits on the object tagged as main camera. The three virtual cameras are stored by
  // enum value, so cams[1] is the follow camera and cams[2] the finish camera.
  CameraControllerTest() {
    w.World().AddSystem<engine::CameraSystem>();
    auto& main = w.Scene().CreateGameObject("Main Camera");
    main.SetTag("MainCamera");
    main.AddComponent<engine::Camera>();
    brain = &main.AddComponent<engine::CameraBrain>();
    for (auto type : {CameraType::BoosterCamera, CameraType::FollowCamera, CameraType::FinishCamera}) {
      auto& obj = w.Scene().CreateGameObject("Cam" + std::to_string(static_cast<int>(type)));
      cams[static_cast<int>(type)] = &obj.AddComponent<engine::VirtualCamera>();
      // Gives the cameras different heights, 0, 10 and 20, so that a change between them has a
      // distance to blend over.
      cams[static_cast<int>(type)]->Body->m_FollowOffset = {0.0F, 10.0F * static_cast<float>(type), -10.0F};
    }
    target = &w.Scene().CreateGameObject("Target");
  }

  // The object stays inactive while the blend time and the camera map are filled in. Activating it
  // last lets the controller start with complete data, and it has started by the time this
  // returns.
  void StartController(float blendSeconds = 1.0F) {
    auto& obj = w.Scene().CreateGameObject("CameraController");
    obj.SetActive(false);
    auto& controller = obj.AddComponent<CameraController>();
    controller._defaultBlendDefinition.m_Time = blendSeconds;
    for (int i = 0; i < 3; ++i) controller._cameras.Set(static_cast<CameraType>(i), cams[i]);
    obj.SetActive(true);
  }

  // The world owns the objects behind the pointers below, so they are valid just as long as it is.
  TestWorld w;
  engine::CameraBrain* brain = nullptr;
  engine::VirtualCamera* cams[3] = {};
  engine::GameObject* target = nullptr;
};

// Without a controller the static calls are kept, and CurrentCamera() stays null. Once it starts
// they are replayed: follow first, then finish with its target, which leaves the finish camera
// current and the follow camera inactive.
TEST_F(CameraControllerTest, CallsBeforeStartRunInOrderWhenItStarts) {
  CameraController::ChangeCamera(CameraType::FollowCamera);
  CameraController::ChangeCamera(CameraType::FinishCamera, &target->GetTransform());
  EXPECT_EQ(CameraController::CurrentCamera(), nullptr);
  StartController();
  EXPECT_EQ(CameraController::CurrentCamera(), cams[2]);
  EXPECT_EQ(cams[2]->Follow(), &target->GetTransform());
  EXPECT_FALSE(cams[1]->GetGameObject().ActiveSelf());
  EXPECT_TRUE(cams[2]->GetGameObject().ActiveSelf());
  EXPECT_EQ(CameraController::VirtualCameras().size(), 3U);
}

TEST_F(CameraControllerTest, OnlyTheSecondOfTwoBlendCompletionsRuns) {
  StartController(1.0F);
  // Passing true asks for a cut, so the follow camera is live without a blend and the next change
  // starts from a settled view.
  CameraController::ChangeCamera(CameraType::FollowCamera, true);
  w.Step();
  std::vector<std::string> done;
  CameraController::ChangeCamera(CameraType::BoosterCamera, [&] { done.push_back("first"); });
  w.Step();
  // Replaces the blend that is one frame old, and with it the first callback. At 0.9 s the new
  // one-second blend is still running; at 1.2 s it is over, and "first" must still be missing.
  CameraController::ChangeCamera(CameraType::FinishCamera, [&] { done.push_back("second"); });
  w.Seconds(0.9F);
  EXPECT_TRUE(done.empty()) << "the second blend is still running";
  w.Seconds(0.3F);
  EXPECT_EQ(done, (std::vector<std::string>{"second"}));
}

TEST_F(CameraControllerTest, CutThenDefaultBlend) {
  StartController(1.0F);
  CameraController::ChangeCamera(CameraType::FollowCamera, true);
  w.Step();
  CameraController::ChangeCamera(CameraType::BoosterCamera, true);
  w.Step();
  EXPECT_FALSE(brain->IsBlending());
  EXPECT_EQ(brain->m_DefaultBlend.m_Style, engine::CameraBlendDefinition::Style::Cut);
  // The cut left the brain's default blend on Cut. A plain change has to put the configured blend
  // back, or this switch would jump as well.
  CameraController::ChangeCamera(CameraType::FollowCamera);
  w.Step();
  EXPECT_TRUE(brain->IsBlending());
  EXPECT_EQ(brain->m_DefaultBlend.m_Style, engine::CameraBlendDefinition::Style::EaseInOut);
}

TEST_F(CameraControllerTest, SetTargetWithoutCurrentCameraLogsAndUnknownTypeIsDropped) {
  StartController();
  CameraController::SetTarget(&target->GetTransform(), nullptr);
  EXPECT_TRUE(w.Log().Contains(engine::LogChannel::Error, "Camera not found : CameraController.SetTarget"));
  // Value 7 has no entry in the camera map, so the request changes nothing, and the valid one
  // after it still works.
  CameraController::ChangeCamera(static_cast<CameraType>(7));
  EXPECT_EQ(CameraController::CurrentCamera(), nullptr);
  CameraController::ChangeCamera(CameraType::FollowCamera);
  CameraController::SetTarget(&target->GetTransform(), nullptr);
  EXPECT_EQ(cams[1]->Follow(), &target->GetTransform());
  EXPECT_EQ(cams[1]->LookAt(), nullptr);
}

TEST(CameraTarget, XzPositionFollowKeepsHeightAndRotation) {
  TestWorld w;
  auto& source = w.Scene().CreateGameObject("Source");
  source.GetTransform().SetPosition({10, 50, 20});
  source.GetTransform().SetEulerAngles({0, 90, 0});
  auto& obj = w.Scene().CreateGameObject("Trail");
  obj.GetTransform().SetPosition({0, 3, 0});
  obj.AddComponent<CameraTarget>(&source.GetTransform(),
                                 CpiTemplate::Game::Scripts::PositionFollowType::XZ,
                                 CpiTemplate::Game::Scripts::RotationFollowType::None,
                                 CpiTemplate::Game::Scripts::UpdateMethod::Late);
  // The target does not jump to its source when created. Sixty frames are enough to close gaps of
  // 10 and 20 to within a thousandth, while y stays at 3 rather than 50 and yaw at 0 rather than
  // 90.
  w.Frames(60);
  const glm::vec3 p = obj.GetTransform().Position();
  EXPECT_NEAR(p.x, 10.0F, 1e-3F);
  EXPECT_NEAR(p.z, 20.0F, 1e-3F);
  EXPECT_FLOAT_EQ(p.y, 3.0F);
  EXPECT_NEAR(obj.GetTransform().EulerAngles().y, 0.0F, 1e-3F);
}

TEST(CameraTarget, FollowsAFractionOfTheGapPerFrameAndSnapsOnNewSource) {
  TestWorld w;
  auto& source = w.Scene().CreateGameObject("Source");
  source.GetTransform().SetPosition({0, 0, 100});
  auto& obj = w.Scene().CreateGameObject("Trail");
  auto& trail = obj.AddComponent<CameraTarget>(&source.GetTransform());
  w.Step(0.01F);  // t = 0.4 of the gap
  EXPECT_NEAR(obj.GetTransform().Position().z, 40.0F, 1e-3F);
  auto& other = w.Scene().CreateGameObject("Other");
  other.GetTransform().SetPosition({5, 5, 5});
  // No frame runs before the check, so the jump happens inside SetSource itself and on all three
  // axes.
  trail.SetSource(&other.GetTransform());
  EXPECT_EQ(obj.GetTransform().Position(), glm::vec3(5, 5, 5));
}

}  // namespace

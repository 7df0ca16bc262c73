// What the player sees of a lost run, through the real cameras at the phone size 450x975: a stack emptied by a
// gate on a fast downhill, and a stack that flies off the end of its track into a gap (watched from leaving the
// track, before the ground check ends the run). Each frame until the
// game-over panel would open the rider is in view, and until then and for two seconds of holding after it the
// camera stays above the track surface it looks across; a rider emptied on the track comes to rest on it, not in
// it, and stays in the held picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "../runner/RunnerFixture.h"
#include "engine/anim/RiderRig.h"
#include "engine/camera/Camera.h"
#include "engine/core/System.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/camera/CameraController.h"
#include "game/runner/CharacterBehaviour.h"

namespace {

using namespace CpiTemplate::Game::Scripts;
using quendra::test::RunnerEvents;
using quendra::test::RunnerFixture;
using Json = RunnerFixture::Json;

constexpr int kWidth = 450;
constexpr int kHeight = 975;

// Height of the highest track surface straight below p, if there is one.
std::optional<float> TrackBelow(glm::vec3 p) {
  p.y += 500.0F;
  const auto hit = engine::PhysicsWorld::Find()->Raycast(p, glm::vec3(0.0F, -1.0F, 0.0F), 2000.0F,
                                                         engine::LayerMask::FromLayer(engine::layer::Platform));
  if (!hit) return std::nullopt;
  return hit->point.y;
}

/// After the cameras: the rider's ragdoll in view, the camera above every track surface between it and the rider.
class LossProbe : public engine::System {
 public:
  explicit LossProbe(RunnerFixture& f) : _f(f) {}
  int Order() const override { return 95; }

  std::vector<std::string> Failures;
  int Frames = 0;
  bool Watching = false;
  /// The rider must be in view (while the camera follows it, and on the track also while it holds).
  bool RiderInView = true;
  /// Into a gap: the camera must also stay above the track the stack left, however far the stack falls below it.
  bool AboveTrackLeft = false;

  void OnLateUpdate() override {
    engine::Camera* camera = engine::Camera::Main();
    if (!Watching || camera == nullptr) return;
    ++Frames;
    CharacterBehaviour& rider = _f.Character();
    const float time = _f.world.World().GetTime().TimeSinceStart();
    const glm::vec3 eye = camera->GetTransform().Position();
    const glm::vec3 body = rider._body->GetTransform().Position();
    const glm::vec3 s = camera->WorldToScreenPoint(body, kWidth, kHeight);
    if (RiderInView && (s.z <= camera->NearClipPlane || s.x < 0.0F || s.x > kWidth || s.y < 0.0F || s.y > kHeight)) {
      Fail(time, fmt::format("the rider is out of view at ({:.0f}, {:.0f}, depth {:.1f})", s.x, s.y, s.z));
    }
    if (camera->GetTransform().Forward().y > -0.02F) Fail(time, "the camera looks up");
    for (int i = 0; i <= 10; ++i) {
      const glm::vec3 p = eye + (body - eye) * (static_cast<float>(i) / 10.0F);
      if (auto track = TrackBelow(p)) {
        if (eye.y < *track + 1.0F) Fail(time, fmt::format("the camera at height {:.1f} is under the track at {:.1f}", eye.y, *track));
        _trackLeft = std::max(_trackLeft, *track);
      }
    }
    if (AboveTrackLeft && eye.y < _trackLeft + 1.0F) {
      Fail(time, fmt::format("the camera at height {:.1f} sank below the track left at {:.1f}", eye.y, _trackLeft));
    }
  }

 private:
  void Fail(float time, const std::string& what) {
    if (Failures.size() < 12) Failures.push_back(fmt::format("{:.2f}s: {}", time, what));
  }
  RunnerFixture& _f;
  float _trackLeft = -1e9F;
};

struct LossCase {
  const char* name;
  Json level;
  bool restsOnTrack;
};

std::vector<LossCase> Cases() {
  // A fast downhill with a subtracter column larger than the stack.
  Json gate = RunnerFixture::StraightLevel(-20.0F, 600.0F);
  gate["gates"] = Json::array({Json{{"path", 0},
                                    {"distance", 300.0F},
                                    {"base", -1.0F},
                                    {"blocks", Json::array({Json{{"kind", "subtracter"}, {"value", 30}, {"height", 6.0F}}})}}});
  // A jump off the end of a track with nothing after it but the ground check deep below.
  Json gap = RunnerFixture::StraightLevel(-10.0F, 250.0F);
  gap["jumpPoints"] = Json::array({Json{{"path", 0}, {"distance", -5.0F}, {"force", true}}});
  gap["ground"] = {{"y", -160.0F}};
  return {{"gate", gate, true}, {"gap", gap, false}};
}

TEST(LossView, TheFallingRiderStaysInViewFromAboveTheTrack) {
  for (const LossCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    RunnerFixture f;
    f.world.World().GetApplication().SetScreenSize(kWidth, kHeight);
    f.Data().SetDiveTutorialShown(true);
    f.Data().SetLogUpgradeLevel(5);
    auto& probe = f.world.World().AddSystem<LossProbe>(f);
    ASSERT_TRUE(f.LoadAndRun(c.level)) << f.error;
    RunnerEvents events;
    CharacterBehaviour& rider = f.Character();
    if (!c.restsOnTrack) {
      // Off the end of the track the stack falls for a while before the ground check ends the run: watch that too.
      ASSERT_TRUE(f.world.StepUntil([&] { return !TrackBelow(rider._body->GetTransform().Position()); }, 60 * 60));
      probe.Watching = true;
      probe.AboveTrackLeft = true;
    }
    ASSERT_TRUE(f.world.StepUntil([&] { return events.Count("Failed") > 0; }, 60 * 60));
    if (!c.restsOnTrack) {
      EXPECT_GT(probe.Frames, 30) << "the fall before the ground check is watched";
    }
    ASSERT_TRUE(rider.RagdollEnabled);
    probe.Watching = true;
    // The game-over panel opens a second after the loss and the camera stops following; it holds from there.
    f.world.Seconds(1.0F);
    CameraController::SetTarget(nullptr, nullptr);
    // Into a gap the rider falls on out of the held picture, behind the panel.
    probe.RiderInView = c.restsOnTrack;
    const glm::vec3 heldAt = engine::Camera::Main()->GetTransform().Position();
    f.world.Seconds(2.0F);
    EXPECT_EQ(engine::Camera::Main()->GetTransform().Position(), heldAt) << "the camera holds behind the panel";
    EXPECT_GT(probe.Frames, 150);
    std::string failures;
    for (const std::string& line : probe.Failures) failures += "  " + line + "\n";
    EXPECT_TRUE(probe.Failures.empty()) << failures;

    if (c.restsOnTrack) {
      // The ragdoll has come down onto the track and its body lies on the surface, not in the track.
      engine::RiderRig& rig = *rider._rig;
      for (engine::Rigidbody* bone : rig.BoneBodies()) {
        const glm::vec3 p = bone->Position();
        const auto track = TrackBelow(p);
        ASSERT_TRUE(track.has_value()) << bone->GetGameObject().Name() << " is off the track";
        EXPECT_LT(p.y, *track + 1.5F) << bone->GetGameObject().Name() << " has not come down onto the track";
      }
      for (const auto bone : {engine::HumanBodyBones::Hips, engine::HumanBodyBones::Chest, engine::HumanBodyBones::Head}) {
        const glm::vec3 p = rig.BoneBody(bone)->Position();
        EXPECT_GT(p.y, *TrackBelow(p) - 0.05F) << engine::HumanBoneName(bone) << " lies under the track surface";
      }
    }
  }
}

}  // namespace

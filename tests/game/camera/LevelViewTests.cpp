// What the player sees on every shipped level, frame by frame, through the real cameras at the phone size
// 450x975: one skilled bot run per level, with a probe after the cameras and the label layout of each frame.
// The rider is in view and no log hides it or fills more than a fifth of the screen; the camera never looks
// up into an empty sky; the finish camera shows the rider at least 40 px tall; labels never overlap and are
// never cut off; no gate block above a low alpha covers a fifth of the screen or holds the camera; a gate's value reads at 14 px from 2 s before the rider gets there; the log count stays a
// sensible size.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "../runner/RunnerFixture.h"
#include "engine/camera/Camera.h"
#include "engine/core/System.h"
#include "engine/render/MeshRenderer.h"
#include "engine/text/WorldText.h"
#include "engine/text/WorldTextSystem.h"
#include "engine/ui/UiSystem.h"
#include "game/camera/CameraController.h"
#include "game/camera/GateFade.h"
#include "game/finish/FinishMultiplierBehaviour.h"
#include "game/level/LevelBot.h"
#include "game/level/LevelGenerator.h"
#include "game/level/Prefabs.h"
#include "game/runner/CharacterBehaviour.h"
#include "game/runner/InteractableBehaviour.h"
#include "game/runner/LogBehaviour.h"

namespace {

using namespace CpiTemplate::Game::Scripts;

constexpr int kWidth = 450;
constexpr int kHeight = 975;
constexpr float kScreenArea = static_cast<float>(kWidth * kHeight);
// The rider's feet-to-head height and chest height, in world units (the rig at the rider's scale of 1.6).
constexpr float kRiderHeight = 2.9F;
constexpr float kRiderChest = 1.5F;
// A gate block drawn at no more than this alpha only tints what it covers.
constexpr float kLowAlpha = 0.1F;

using Polygon = std::vector<glm::vec2>;

// Convex hull (monotone chain) of a few points.
Polygon Hull(Polygon points) {
  std::sort(points.begin(), points.end(), [](glm::vec2 a, glm::vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  auto cross = [](glm::vec2 o, glm::vec2 a, glm::vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
  Polygon hull(points.size() * 2);
  std::size_t k = 0;
  for (const glm::vec2 p : points) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0.0F) --k;
    hull[k++] = p;
  }
  for (std::size_t i = points.size() - 1, t = k + 1; i-- > 0;) {
    while (k >= t && cross(hull[k - 2], hull[k - 1], points[i]) <= 0.0F) --k;
    hull[k++] = points[i];
  }
  hull.resize(k > 1 ? k - 1 : k);
  return hull;
}

// The part of a convex polygon inside the screen (Sutherland–Hodgman against its four edges).
Polygon ClipToScreen(Polygon poly) {
  const std::array<std::pair<int, float>, 4> edges{{{0, 0.0F}, {1, 0.0F}, {2, kWidth}, {3, kHeight}}};
  for (const auto& [side, limit] : edges) {
    auto inside = [&](glm::vec2 p) {
      switch (side) {
        case 0: return p.x >= limit;
        case 1: return p.y >= limit;
        case 2: return p.x <= limit;
        default: return p.y <= limit;
      }
    };
    auto cut = [&](glm::vec2 a, glm::vec2 b) {
      const float t = side % 2 == 0 ? (limit - a.x) / (b.x - a.x) : (limit - a.y) / (b.y - a.y);
      return a + (b - a) * t;
    };
    Polygon out;
    for (std::size_t i = 0; i < poly.size(); ++i) {
      const glm::vec2 a = poly[i];
      const glm::vec2 b = poly[(i + 1) % poly.size()];
      if (inside(a)) out.push_back(a);
      if (inside(a) != inside(b)) out.push_back(cut(a, b));
    }
    poly = std::move(out);
    if (poly.empty()) break;
  }
  return poly;
}

float Area(const Polygon& poly) {
  float twice = 0.0F;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const glm::vec2 a = poly[i];
    const glm::vec2 b = poly[(i + 1) % poly.size()];
    twice += a.x * b.y - b.x * a.y;
  }
  return std::abs(twice) * 0.5F;
}

// Whether the ray from `origin` along the unit `direction` meets the log's box (x across the track,
// y up, z along) within `maxDistance`.
bool RayHitsLog(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, const engine::Transform& log) {
  const GateFade::Box box{log.Position(), log.Rotation(),
                          glm::vec3(Prefabs::LogSize::Length * 0.5F, Prefabs::LogSize::Radius, Prefabs::LogSize::Radius)};
  return GateFade::SegmentMeets(box, origin, origin + direction * maxDistance, 0.0F);
}

/// Checks each frame after the cameras (80) and the label layout (90) have run.
class ViewProbe : public engine::System {
 public:
  explicit ViewProbe(quendra::test::RunnerFixture& f) : _f(f) {}
  int Order() const override { return 95; }

  std::vector<std::string> Failures;
  int Frames = 0;
  int FinishFrames = 0;
  int GateChecks = 0;

  void OnLateUpdate() override {
    engine::Camera* camera = engine::Camera::Main();
    if (camera == nullptr || _f.level == nullptr || _f.level->Player == nullptr) return;
    CharacterBehaviour& rider = _f.Character();
    const float time = _f.world.World().GetTime().TimeSinceStart();
    ++Frames;
    const engine::Transform& cam = camera->GetTransform();
    const glm::vec3 eye = cam.Position();
    auto project = [&](const glm::vec3& p) { return camera->WorldToScreenPoint(p, kWidth, kHeight); };

    // Not looking up into the sky, even mid-blend.
    if (cam.Forward().y > -0.02F) Fail(time, fmt::format("the camera looks up ({:.2f})", cam.Forward().y));

    // The rider: in view and not hidden by a log.
    const engine::Transform& rt = rider.GetTransform();
    const glm::vec3 chest = rt.Position() + rt.Up() * kRiderChest;
    const glm::vec3 s = project(chest);
    if (s.z <= camera->NearClipPlane || s.x < 0.0F || s.x > kWidth || s.y < 0.0F || s.y > kHeight) {
      Fail(time, fmt::format("the rider is out of view at ({:.0f}, {:.0f}, depth {:.1f})", s.x, s.y, s.z));
    }
    const float toChest = glm::length(chest - eye);
    const auto logs = _f.Stack().ActiveLogs();
    for (const LogBehaviour* log : logs) {
      if (log->MeshRenderer() == nullptr || !log->MeshRenderer()->Enabled()) continue;
      if (RayHitsLog(eye, (chest - eye) / toChest, toChest - 0.5F, log->GetTransform())) {
        Fail(time, fmt::format("log {} hides the rider", log->Order));
      }
      const glm::vec3 half(Prefabs::LogSize::Length * 0.5F, Prefabs::LogSize::Radius, Prefabs::LogSize::Radius);
      const float share = ScreenShare(*camera, log->GetTransform().Position(), log->GetTransform().Rotation(), half);
      if (share > 0.2F) Fail(time, fmt::format("log {} covers {:.0f}% of the screen", log->Order, share * 100.0F));
    }

    CheckGateBlocks(time, *camera);

    // The finish camera, once it has settled, shows the rider at least 40 px tall.
    auto* brain = CameraController::MainCameraBrain();
    const bool finishLive = CameraController::CurrentCamera() != nullptr &&
                            CameraController::CurrentCamera()->GetGameObject().Name() == "FinishCamera";
    if (finishLive && brain != nullptr && !brain->IsBlending()) {
      ++FinishFrames;
      const float tall = glm::length(glm::vec2(project(rt.Position() + rt.Up() * kRiderHeight)) - glm::vec2(project(rt.Position())));
      if (tall < 40.0F) Fail(time, fmt::format("the finish camera shows the rider {:.0f} px tall", tall));
    }

    CheckLabels(time, rider, glm::vec2(s), finishLive);
  }

 private:
  void Fail(float time, const std::string& what) {
    if (Failures.size() < 12) Failures.push_back(fmt::format("{:.2f}s: {}", time, what));
    else if (Failures.size() == 12) Failures.emplace_back("...");
  }

  // A gate block drawn above a low alpha never covers a fifth of the screen, nor holds the camera.
  void CheckGateBlocks(float time, const engine::Camera& camera) {
    const glm::vec3 eye = camera.GetTransform().Position();
    for (const InteractableBehaviour* block : _f.world.Scene().FindObjectsOfType<InteractableBehaviour>()) {
      if (block->_interactableCube == nullptr || !block->_interactableCube->ActiveInHierarchy()) continue;
      const auto* renderer = block->_interactableCube->GetComponent<engine::MeshRenderer>();
      if (renderer == nullptr || !renderer->Enabled() || renderer->SharedMaterial() == nullptr) continue;
      const float alpha = renderer->SharedMaterial()->GetColor().a;
      if (alpha <= kLowAlpha) continue;
      const GateFade::Box box = GateFade::BoxOf(*block);
      const std::string name = block->GetGameObject().Name();
      if (GateFade::Distance(box, eye) <= 0.0F) Fail(time, fmt::format("the camera is inside gate {} (alpha {:.2f})", name, alpha));
      const float share = ScreenShare(camera, box.Center, box.Rotation, box.Half);
      if (share > 0.2F) Fail(time, fmt::format("gate {} covers {:.0f}% of the screen at alpha {:.2f}", name, share * 100.0F, alpha));
    }
  }

  // Share of the screen a box covers: the box cut at the near plane, projected, clipped to the screen.
  static float ScreenShare(const engine::Camera& camera, const glm::vec3& center, const glm::quat& rotation,
                           const glm::vec3& half) {
    const glm::vec3 eye = camera.GetTransform().Position();
    const glm::vec3 forward = camera.GetTransform().Forward();
    const float near = camera.NearClipPlane + 1e-3F;
    std::array<glm::vec3, 8> corners;
    for (int i = 0; i < 8; ++i) {
      const glm::vec3 local((i & 1) != 0 ? half.x : -half.x, (i & 2) != 0 ? half.y : -half.y,
                            (i & 4) != 0 ? half.z : -half.z);
      corners[static_cast<std::size_t>(i)] = center + rotation * local;
    }
    auto depth = [&](const glm::vec3& p) { return glm::dot(p - eye, forward); };
    Polygon points;
    auto add = [&](const glm::vec3& p) {
      const glm::vec3 s = camera.WorldToScreenPoint(p, kWidth, kHeight);
      points.emplace_back(s.x, s.y);
    };
    for (int i = 0; i < 8; ++i) {
      const glm::vec3& a = corners[static_cast<std::size_t>(i)];
      if (depth(a) > near) add(a);
      // Edges to the corners that differ in one axis bit: where one crosses the near plane, the cut point.
      for (const int bit : {1, 2, 4}) {
        const int j = i | bit;
        if (j == i) continue;
        const glm::vec3& b = corners[static_cast<std::size_t>(j)];
        const float da = depth(a) - near;
        const float db = depth(b) - near;
        if ((da > 0.0F) != (db > 0.0F)) add(a + (b - a) * (da / (da - db)));
      }
    }
    if (points.size() < 3) return 0.0F;
    return Area(ClipToScreen(Hull(points))) / kScreenArea;
  }

  void CheckLabels(float time, CharacterBehaviour& rider, glm::vec2 riderChest, bool finishLive) {
    std::vector<std::pair<const engine::WorldText*, engine::WorldLabelPlacement>> shown;
    for (const engine::WorldText* label : engine::WorldText::ActiveLabels()) {
      const auto& p = label->LastPlacement();
      if (!p.Visible) continue;
      const glm::vec2 lo = p.Center - p.Size * 0.5F;
      const glm::vec2 hi = p.Center + p.Size * 0.5F;
      if (lo.x < 0.0F || lo.y < 0.0F || hi.x > kWidth || hi.y > kHeight) {
        Fail(time, fmt::format("label \"{}\" is cut off at a screen edge", label->GetText()));
      }
      // On the ramp no zone's multiplier hides the rider.
      if (finishLive && label->ReserveSize == glm::vec2(0.0F) && glm::all(glm::lessThan(glm::abs(riderChest - p.Center), p.Size * 0.5F))) {
        Fail(time, fmt::format("label \"{}\" covers the rider", label->GetText()));
      }
      for (const auto& [other, q] : shown) {
        const glm::vec2 d = glm::abs(p.Center - q.Center) - (p.Size + q.Size) * 0.5F;
        if (d.x < 0.0F && d.y < 0.0F) {
          Fail(time, fmt::format("labels \"{}\" and \"{}\" overlap", label->GetText(), other->GetText()));
        }
      }
      shown.emplace_back(label, p);
    }

    // The log count: a sensible size while the rider carries it.
    if (rider._text != nullptr && rider._text->IsActiveAndEnabled() && rider._text->LastPlacement().Visible) {
      const float h = rider._text->LastPlacement().Size.y;
      if (h < 20.0F || h > 48.0F) Fail(time, fmt::format("the log count is {:.0f} px tall", h));
    }

    // Gates ahead: readable from 2 s before the rider gets there.
    const glm::vec3 leader = quendra::test::RunnerFixture::Leader().GetTransform().Position();
    const float dt = _f.world.World().GetTime().DeltaTime();
    const glm::vec3 velocity = _hasLast && dt > 0.0F ? (leader - _lastLeader) / dt : glm::vec3(0.0F);
    _lastLeader = leader;
    _hasLast = true;
    const float speed = glm::length(velocity);
    if (speed < 1.0F) return;
    engine::Camera* camera = engine::Camera::Main();
    for (const InteractableBehaviour* block : _f.world.Scene().FindObjectsOfType<InteractableBehaviour>()) {
      if (block->IsDisabled() || block->_text == nullptr || !block->_text->IsActiveAndEnabled()) continue;
      const glm::vec3 at = block->GetTransform().Position();
      const float seconds = glm::dot(at - leader, velocity / speed) / speed;
      if (seconds <= 0.1F || seconds > 2.0F) continue;
      const glm::vec3 s = camera->WorldToScreenPoint(block->_text->GetTransform().Position(), kWidth, kHeight);
      if (s.z <= 0.0F || s.x < 0.0F || s.x > kWidth || s.y < 0.0F || s.y > kHeight) continue;
      ++GateChecks;
      const auto& p = block->_text->LastPlacement();
      const float figures = p.Size.y * engine::WorldLabelFigureHeight;
      if (!p.Visible || p.Alpha < 0.99F || figures < 14.0F) {
        Fail(time, fmt::format("gate \"{}\" {:.1f} s ahead reads {:.1f} px (shown {})", block->_text->GetText(), seconds,
                               figures, p.Visible));
      }
    }
  }

  quendra::test::RunnerFixture& _f;
  glm::vec3 _lastLeader{0.0F};
  bool _hasLast = false;
};

std::vector<std::string> ShippedNames() {
  std::vector<std::string> names;
  for (const LevelPlan& plan : LevelGenerator::ShippedLevels()) names.push_back(plan.Name);
  return names;
}

class LevelView : public ::testing::TestWithParam<std::string> {};

TEST_P(LevelView, EveryFrameShowsTheRiderAndReadableLabels) {
  quendra::test::RunnerFixture f;
  f.world.World().GetApplication().SetScreenSize(kWidth, kHeight);
  auto* ui = f.world.World().GetSystem<engine::UiSystem>();
  ASSERT_NE(ui, nullptr);
  ASSERT_TRUE(ui->LoadDefaultFont());
  f.world.World().AddSystem<engine::WorldTextSystem>();
  auto& probe = f.world.World().AddSystem<ViewProbe>(f);
  f.Data().SetFirstLevelCompleted(true);
  f.Data().SetDiveTutorialShown(true);
  // A well-upgraded stack: the longest chains are the hardest to keep out of the picture.
  f.Data().SetLogUpgradeLevel(20);
  auto built = LevelTemplate::Instantiate("Levels/Level_" + GetParam(), f.world.Scene());
  ASSERT_TRUE(built) << built.ErrorMessage();
  f.level = built.Value()->GetComponent<QuendraLevelBehaviour>();
  f.level->Initialize(nullptr);
  const BotResult run = LevelBot::Play(f.world.World(), *f.level, LevelBot::FastStyle, 120.0F);
  EXPECT_TRUE(run.Finished) << run.Reason;
  EXPECT_GT(probe.Frames, 600);
  EXPECT_GT(probe.FinishFrames, 0) << "the finish camera never settled on the rider";
  EXPECT_GT(probe.GateChecks, 0) << "no gate came into view";
  std::string failures;
  for (const std::string& line : probe.Failures) failures += "  " + line + "\n";
  EXPECT_TRUE(probe.Failures.empty()) << "Level_" << GetParam() << ":\n" << failures;
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelView, ::testing::ValuesIn(ShippedNames()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return "Level_" + p.param; });

}  // namespace

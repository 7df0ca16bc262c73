/*
 * Drives the finish from numbering its zones to completing the run. Bare zones in an empty world
 * cover the numbering and its random bonus windows, while the other tests load a level through the
 * shared fixture and move the leader log or the character to where the next event should fire.
 * Frames are then stepped so triggers, routines and cameras can react, and the fixture's records
 * of reached, started and completed events are compared. Joints are broken before the stacking
 * routines are called directly, and starting positions are read before the frames that change
 * them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "FinishFixture.h"
#include "TestWorld.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/text/WorldText.h"
#include "game/camera/CameraController.h"
#include "game/flow/PlayerController.h"
#include "game/runner/AnimationBehaviour.h"
#include "game/runner/GroundCheckBehaviour.h"
#include "game/runner/LeaderLogBehaviour.h"

namespace {

using namespace CpiTemplate::Game::Scripts;
using quendra::test::FinishFixture;
using quendra::test::TestWorld;

// --- zone numbering on bare zones ------------------------------------------------

struct BareFinish {
  // Builds a root with the given number of child zones and no level. The zones are added before
  // Initialize, which collects and numbers them. The palette colours have alpha 0.5, so a test can
  // tell that zones are made opaque.
  explicit BareFinish(int zones) {
    auto& root = w.Scene().CreateGameObject("Finish");
    controller = &root.AddComponent<FinishController>();
    controller->_colors = {glm::vec4(1, 0, 0, 0.5F), glm::vec4(0, 1, 0, 0.5F)};
    for (int i = 0; i < zones; ++i) {
      auto& zone = w.Scene().CreateGameObject("Zone" + std::to_string(i), &root.GetTransform());
      zone.AddComponent<FinishMultiplierBehaviour>();
    }
    controller->Initialize(nullptr);
  }
  int At(std::size_t i) const { return controller->Multipliers().at(i)->Multiplier(); }

  TestWorld w;
  FinishController* controller = nullptr;
};

TEST(FinishNumbering, ZonesOutsideTheBonusWindowsAreNumberedByPosition) {
  BareFinish finish(120);
  ASSERT_EQ(finish.controller->Multipliers().size(), 120U);
  // These indices border the windows 20 to 30, 40 to 50, 60 to 70, 80 to 90 and 100 to 110, or lie
  // further outside them; index 19 must give 20 and index 31 must give 32.
  for (std::size_t i : {0U, 18U, 19U, 31U, 32U, 39U, 51U, 59U, 71U, 79U, 91U, 99U, 111U, 119U}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(finish.At(i), static_cast<int>(i) + 1);
  }
  for (FinishMultiplierBehaviour* zone : finish.controller->Multipliers()) {
    const glm::vec4 c = zone->Color();
    EXPECT_EQ(c.a, 1.0F);
    EXPECT_TRUE(c == glm::vec4(1, 0, 0, 1) || c == glm::vec4(0, 1, 0, 1));
  }
}

TEST(FinishNumbering, BonusWindowValuesFollowTheThreeWayDraw) {
  BareFinish finish(111);
  int high = 0;
  int one = 0;
  int mid = 0;
  std::map<int, int> seen;
  constexpr int kRounds = 400;
  for (int round = 0; round < kRounds; ++round) {
    // Initialize has already made the first draw, so round 0 reads that one and later rounds
    // redraw.
    if (round > 0) finish.controller->SetMultipliers();
    for (std::size_t start : {20U, 40U, 60U, 80U, 100U}) {
      // Both ends count, so a window has 11 zones; five windows over 400 rounds give 22000 draws.
      for (std::size_t i = start; i <= start + 10; ++i) {
        const int m = finish.At(i);
        ++seen[m];
        if (m >= 50 && m <= 100) {
          ++high;
        } else if (m == 1) {
          ++one;
        } else {
          ASSERT_GE(m, 5) << "index " << i;
          ASSERT_LE(m, 24) << "index " << i;
          ++mid;
        }
      }
    }
    ASSERT_EQ(finish.At(19), 20);
    ASSERT_EQ(finish.At(31), 32);
  }
  const double n = high + one + mid;
  EXPECT_NEAR(high / n, 5.0 / 101.0, 0.006);
  // The value 1 gets its 5 in 101 chance only when the high range was missed, hence the product:
  // about 0.047, against 0.0495 for the high range.
  EXPECT_NEAR(one / n, (96.0 / 101.0) * (5.0 / 101.0), 0.006);
  // Every value of both ranges is drawn, the bounds included.
  for (int v : {5, 24, 50, 100}) EXPECT_GT(seen[v], 0) << v;
  // Uses count() because operator[] would insert the very keys that must be missing.
  EXPECT_EQ(seen.count(4) + seen.count(25) + seen.count(49) + seen.count(101), 0U);
}

TEST(FinishNumbering, OnlyActiveZonesCountInHierarchyOrder) {
  TestWorld w;
  auto& root = w.Scene().CreateGameObject("Finish");
  auto& controller = root.AddComponent<FinishController>();
  controller._colors = {glm::vec4(1.0F)};
  auto& a = w.Scene().CreateGameObject("A", &root.GetTransform()).AddComponent<FinishMultiplierBehaviour>();
  auto& nested = w.Scene().CreateGameObject("A.1", &a.GetTransform()).AddComponent<FinishMultiplierBehaviour>();
  auto& hidden = w.Scene().CreateGameObject("B", &root.GetTransform());
  auto& hiddenZone = hidden.AddComponent<FinishMultiplierBehaviour>();
  hidden.SetActive(false);
  auto& c = w.Scene().CreateGameObject("C", &root.GetTransform()).AddComponent<FinishMultiplierBehaviour>();
  controller.Initialize(nullptr);
  EXPECT_EQ(controller.Multipliers(), (std::vector<FinishMultiplierBehaviour*>{&a, &nested, &c}));
  EXPECT_EQ(a.Multiplier(), 1);
  EXPECT_EQ(nested.Multiplier(), 2);
  EXPECT_EQ(c.Multiplier(), 3);
  EXPECT_EQ(hiddenZone.Multiplier(), 1) << "an inactive zone keeps its template value";
}

// --- the level's finish ------------------------------------------------------------

using FinishControllerTest = FinishFixture;

/// Above the second zone's platform and clear of every trigger.
constexpr glm::vec3 kPastTheLine = FinishFixture::kStart + glm::vec3(0.0F, 6.0F, 25.0F);

TEST_F(FinishControllerTest, TenZonesAreNumberedOneToTenWithPaletteColours) {
  LoadLevel(10);
  ASSERT_EQ(Finish().Multipliers().size(), 10U);
  for (std::size_t i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    FinishMultiplierBehaviour& zone = Zone(i);
    EXPECT_EQ(zone.GetGameObject().Name(), "Zone" + std::to_string(i + 1));
    EXPECT_EQ(zone.Multiplier(), static_cast<int>(i) + 1);
    const glm::vec4 c = zone.Color();
    EXPECT_TRUE(c == glm::vec4(1, 0, 0, 1) || c == glm::vec4(0, 1, 0, 1) || c == glm::vec4(0, 0, 1, 1));
    ASSERT_NE(zone.ColoredMaterial(), nullptr);
    EXPECT_EQ(zone.ColoredMaterial()->GetColor(), c);
    EXPECT_EQ(zone._textField->GetText(), "x" + std::to_string(i + 1));
    // The tinted material is drawn: the platform mesh has a part for it, the upward face.
    const auto& mesh = zone._platformRenderer->GetMesh();
    ASSERT_EQ(mesh->SubMeshCount(), static_cast<int>(zone._platformRenderer->SharedMaterials().size()));
    ASSERT_FALSE(mesh->GetTriangles(1).empty());
    for (std::uint32_t v : mesh->GetTriangles(1)) EXPECT_GT(mesh->Normals()[v].y, 0.9F);
  }
}

TEST_F(FinishControllerTest, CrossingTheLineEntersOnceAndHidesTheShadow) {
  LoadLevel();
  LeaderLogBehaviour* leader = StackController::Leader();
  ASSERT_NE(leader, nullptr);
  ASSERT_TRUE(leader->_shadow->ActiveSelf());
  // Past the start line, above the ramp, beyond the trigger volume, which it never touches.
  leader->GetTransform().SetPosition(kPastTheLine);
  // Ten frames, not one, so that a line check that fired again would raise the count above 1.
  f.world.Frames(10);
  EXPECT_EQ(playerReached, 1);
  EXPECT_TRUE(Active().PlayerReached());
  EXPECT_FALSE(leader->_shadow->ActiveSelf());
  engine::VirtualCamera* cam = CameraController::CurrentCamera();
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->GetGameObject().Name(), "FinishCamera");
  EXPECT_EQ(cam->Body->m_FollowOffset, glm::vec3(52.7F, 52.3F, -26.5F));
  EXPECT_EQ(cam->Follow(), &f.Character().GetTransform());
}

TEST_F(FinishControllerTest, TouchingTheTriggerFirstStopsTheLineCheck) {
  LoadLevel();
  LeaderLogBehaviour* leader = StackController::Leader();
  ASSERT_NE(leader, nullptr);
  leader->GetTransform().SetPosition(kStart + glm::vec3(0.0F, 2.0F, -1.0F));  // inside the trigger, short of the line
  f.world.Frames(3);
  ASSERT_EQ(playerReached, 1);
  // The finish is already reached through the trigger, so passing the line now must neither count
  // again nor hide the shadow.
  leader->GetTransform().SetPosition(kPastTheLine);
  f.world.Frames(10);
  EXPECT_EQ(playerReached, 1);
  EXPECT_TRUE(leader->_shadow->ActiveSelf()) << "only the line check hides the shadow over the ramp";
}

TEST_F(FinishControllerTest, TheFullLogsTriggersJoinThePhysicsWorldWhenTheFinishIsReached) {
  LoadLevel(10, 3);
  auto triggerOn = [](const LogBehaviour* log) {
    const auto* trigger = log->GetComponent<engine::Collider>();
    return trigger != nullptr && trigger->IsActiveAndEnabled();
  };
  // Logs lists the 20 logs of the level's stack although only 3 are active, so the loops cover the
  // inactive ones too.
  ASSERT_EQ(f.Stack().Logs.size(), 20U);
  for (LogBehaviour* log : f.Stack().Logs) EXPECT_FALSE(triggerOn(log)) << "followers ride without triggers";
  LeaderLogBehaviour* leader = StackController::Leader();
  ASSERT_NE(leader, nullptr);
  EXPECT_TRUE(triggerOn(leader));
  leader->GetTransform().SetPosition(kPastTheLine);
  f.world.Frames(2);
  ASSERT_EQ(playerReached, 1);
  for (LogBehaviour* log : f.Stack().Logs) EXPECT_EQ(triggerOn(log), log->IsFull) << log->GetGameObject().Name();
}

// Reaching the finish does not end the run: a stack that misses the ramp still fails at the ground, and
// only a zone's decision disarms the ground check.
class MissedRampTest : public quendra::test::FinishFixture, public ::testing::WithParamInterface<bool> {};

// Runs once for each parameter value. The leader first passes the line to reach the finish, then
// drops below the ground check; a zone that decided in between must silence the ground event.
TEST_P(MissedRampTest, FailsAtTheGroundUntilAZoneDecides) {
  const bool decided = GetParam();
  LoadLevel(10, 3);
  int grounded = 0;
  auto subscription = GroundCheckBehaviour::OnGroundEnter.Subscribe([&grounded] { ++grounded; });
  auto* ground = f.world.Scene().FindObjectOfType<GroundCheckBehaviour>();
  ASSERT_NE(ground, nullptr);
  LeaderLogBehaviour* leader = StackController::Leader();
  ASSERT_NE(leader, nullptr);
  leader->GetTransform().SetPosition(kPastTheLine);
  f.world.Frames(2);
  ASSERT_EQ(playerReached, 1);
  if (decided) {
    PutIntoZone(f.Character().GetTransform(), Zone(2));
    f.world.Frames(3);
    ASSERT_EQ(completed, std::vector<int>{3});
  }
  // Solved for a final height 5 units under the ground check: if that sits at y 0, below is 0 - 6
  // - 5 = -11, and 6 - 11 gives -5.
  const float below = ground->GetTransform().Position().y - kPastTheLine.y - 5.0F;
  leader->GetTransform().SetPosition(kPastTheLine + glm::vec3(0.0F, below, 0.0F));
  f.world.Frames(3);
  EXPECT_EQ(grounded, decided ? 0 : 1);
  GroundCheckBehaviour::OnGroundEnter.Unsubscribe(subscription);
}

INSTANTIATE_TEST_SUITE_P(Finish, MissedRampTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return std::string(param.param ? "AfterAZoneDecided" : "WithNoZoneTouched");
                         });

// Both zones are touched, but only the first decides: completed keeps the single value 3 while
// CurrentFinishMultiplier moves on to the zone at index 4, so the two can disagree.
TEST_F(FinishControllerTest, TwoZonesInARowCompleteOnceWithTheFirst) {
  LoadLevel(10, 3);
  CharacterBehaviour& character = f.Character();
  PutIntoZone(character.GetTransform(), Zone(2));
  f.world.Frames(3);
  // PutIntoZone leaves the character 1 unit above the zone, so equal heights mean it was moved
  // down to the zone's own position.
  EXPECT_NEAR(character.GetTransform().Position().y, Zone(2).GetTransform().Position().y, 1e-4F);
  EXPECT_FALSE(character._text->GetGameObject().ActiveSelf());
  PutIntoZone(character.GetTransform(), Zone(4));
  f.world.Frames(3);
  EXPECT_EQ(completed, std::vector<int>{3});
  EXPECT_EQ(Active().CurrentFinishMultiplier, &Zone(4));
  EXPECT_EQ(character.LastAnimationType(), AnimationType::Dance);
  EXPECT_FALSE(character.IsOnLog());
  for (LogBehaviour* log : Logs()) EXPECT_FALSE(log->MeshRenderer()->Enabled());
  engine::VirtualCamera* cam = CameraController::CurrentCamera();
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->LookAt(), &character.GetTransform());
}

TEST_F(FinishControllerTest, StartFinishSequenceRunsOnce) {
  LoadLevel(10, 2);
  // The second call must do nothing: the started event is raised once even though both calls come
  // before any frame.
  Active().StartFinishSequence();
  Active().StartFinishSequence();
  EXPECT_TRUE(Active().Started());
  EXPECT_EQ(started, 1);
  EXPECT_FALSE(Active()._path->ActiveSelf());
  engine::VirtualCamera* cam = CameraController::CurrentCamera();
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->GetGameObject().Name(), "FinishCamera");
}

// The scraping finish follows the stack's log count only once its stacking start has run: a removal
// before it changes nothing; after it, a removal restacks the rest upwards from the first and the last
// one completes the finish with the base multiplier and a dance.
TEST_F(FinishControllerTest, TheScrapingFinishCountsLogsOnlyAfterItsStackingStart) {
  LoadLevel(10, 4);
  auto& scraping = dynamic_cast<ScrapingFinishBehaviour&>(Active());
  // Empties the stack, since the level was loaded with 4 logs; the 30 frames that follow give a
  // wrong completion time to appear.
  f.Stack().RemoveLog(4);
  f.world.Frames(30);
  EXPECT_TRUE(completed.empty()) << "an emptied stack before the start is the run's end, not the finish's";
  EXPECT_NE(f.Character().LastAnimationType(), AnimationType::Dance);
  f.Stack().AddLog(3);

  scraping.StartFinishSequence();
  // The character ends up parented to the last log's holder once the logs are stacked, so this
  // waits for the stacking start to finish; 300 steps bound the wait.
  ASSERT_TRUE(f.world.StepUntil([&] { return f.Character().GetTransform().Parent() == Logs().back()->EndCharacterHolder(); },
                                300));
  f.world.Frames(5);
  f.Stack().RemoveLog(1);
  const auto rest = Logs();
  ASSERT_EQ(rest.size(), 2U);
  // Read before any frame runs, because the restack lifts this log too: the two that remain end 2
  // and 4 units above this height.
  const glm::vec3 first = rest[0]->GetTransform().Position();
  f.world.Frames(30);
  EXPECT_NEAR(rest[0]->GetTransform().Position().y, first.y + 2.0F, 1e-3F);
  EXPECT_NEAR(rest[1]->GetTransform().Position().y, first.y + 4.0F, 1e-3F);
  EXPECT_TRUE(completed.empty());

  f.Stack().RemoveLog(2);
  f.world.Frames(3);
  EXPECT_EQ(completed, std::vector<int>{1});
  EXPECT_EQ(f.Character().LastAnimationType(), AnimationType::Dance);
}

// Slots fill a row of three along x, 2 apart, before the next row starts 16 higher: index 5 lands
// at x 4, y 16 and index 6 at x 0, y 32.
TEST_F(FinishControllerTest, SevenLogsAreStackedInRowsOfThree) {
  LoadLevel(10, 7);
  ASSERT_EQ(Logs().size(), 7U);
  BreakJoints();
  int done = 0;
  Active().CreateStack([&] { ++done; });
  ASSERT_TRUE(f.world.StepUntil([&] { return done > 0; }, 200));
  f.world.Frames(5);
  EXPECT_EQ(done, 1);
  const glm::vec3 slots[] = {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {0, 16, 0}, {2, 16, 0}, {4, 16, 0}, {0, 32, 0}};
  const auto logs = Logs();
  for (std::size_t i = 0; i < logs.size(); ++i) {
    SCOPED_TRACE(i);
    const glm::vec3 p = logs[i]->GetTransform().Position();
    const glm::vec3 expected = kStart + slots[i];
    EXPECT_NEAR(p.x, expected.x, 1e-3F);
    EXPECT_NEAR(p.y, expected.y, 1e-3F);
    EXPECT_NEAR(p.z, expected.z, 1e-3F);
    // A quaternion and its negative are the same rotation, so the absolute dot product is compared
    // with 1.
    EXPECT_NEAR(glm::abs(glm::dot(logs[i]->GetTransform().LocalRotation(), engine::math::Euler(0, 0, 90))), 1.0F,
                1e-4F);
    EXPECT_TRUE(logs[i]->MeshRenderer()->Enabled());
  }
  EXPECT_EQ(f.Character().GetTransform().Parent(), logs.back()->EndCharacterHolder());
}

// Steps of 5 ms time each log's arrival. A log's target lies 2 units per place above the first
// log's old position, so log 0 rises to +2 and log 3 ends at +8.
TEST_F(FinishControllerTest, FourLogsAreReorderedUpwardsFromTheFirst) {
  LoadLevel(10, 4);
  BreakJoints();
  const auto logs = Logs();
  ASSERT_EQ(logs.size(), 4U);
  const glm::vec3 first = logs[0]->GetTransform().Position();
  int done = 0;
  Active().ReorderStack(0.2F, [&] { ++done; });
  constexpr float kDt = 0.005F;
  std::vector<float> arrived(4, -1.0F);
  float t = 0.0F;
  // The time limit turns a missing callback into a failed check instead of an endless loop.
  while (done == 0 && t < 1.0F) {
    f.world.Step(kDt);
    t += kDt;
    for (std::size_t i = 0; i < 4; ++i) {
      const glm::vec3 target = first + glm::vec3(0.0F, 2.0F * static_cast<float>(i + 1), 0.0F);
      // Records just the first step at which the log is in place; -1 marks one that has not
      // arrived yet.
      if (arrived[i] < 0.0F && glm::distance(logs[i]->GetTransform().Position(), target) < 1e-3F) arrived[i] = t;
    }
  }
  ASSERT_EQ(done, 1);
  float previous = 0.0F;
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    ASSERT_GT(arrived[i], 0.0F);
    // 0.05 s per log, plus at most two frames for the routine to notice the previous log arrived.
    EXPECT_GE(arrived[i] - previous, 0.05F - kDt);
    // The 0.2 s are shared by four logs, 0.05 s each, so a gap may run from 0.045 to 0.065 s.
    EXPECT_LE(arrived[i] - previous, 0.05F + 3.0F * kDt);
    previous = arrived[i];
  }
}

}  // namespace

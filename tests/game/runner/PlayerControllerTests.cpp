// The player's side of a level: what starts the run in the first level and in
// later ones, and what a failed run does to the stack, the rider and the camera.

#include <gtest/gtest.h>

#include <functional>

#include "RunnerFixture.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/text/WorldText.h"
#include "game/camera/CameraController.h"
#include "game/economy/EconomyController.h"
#include "game/economy/IncomeUpgradeButton.h"
#include "game/economy/LogCountUpgradeButton.h"
#include "game/economy/UpgradeController.h"
#include "game/economy/UpgradePanel.h"
#include "game/economy/UpgradePanelFactory.h"
#include "game/runner/CharacterBehaviour.h"
#include "game/runner/MovementBehaviour.h"
#include "game/tutorial/TutorialController.h"

namespace {

using namespace CpiTemplate::Game::Scripts;
using quendra::test::RunnerEvents;
using quendra::test::RunnerFixture;
using Json = RunnerFixture::Json;

// Follows a run from waiting to start to failure, using the stack's mover, the rider and the
// camera as evidence. Each test prepares the saved player data before loading, because that
// decides whether a tap hint or the first touch starts the run. A RunnerEvents recorder is created
// after the load, so its counts cover only what the test then causes. Input goes through the
// fixture's Press and Release, which call the input controller directly, and the resulting events
// and object states are compared.
class PlayerTest : public testing::Test, public RunnerFixture {
 protected:
  bool Moving() { return Stack().Mover != nullptr && Stack().Mover->Active; }
  static engine::Transform* CameraFollow() {
    engine::VirtualCamera* camera = CameraController::CurrentCamera();
    return camera != nullptr ? camera->Follow() : nullptr;
  }
};

TEST_F(PlayerTest, TheFirstLevelStartsWhenTheTapHintIsDoneNotOnTheTouchItself) {
  ASSERT_NE(Load(StraightLevel()), nullptr) << error;
  RunnerEvents events;
  // Gives the hint time to appear; waiting alone must not start the run.
  world.Seconds(2.0F);
  ASSERT_NE(refs.Tutorials->ActiveTutorial(), nullptr) << "the tap hint shows while the level waits";
  EXPECT_EQ(events.Count("GameStarted"), 0);
  EXPECT_FALSE(Moving());

  Press();
  EXPECT_EQ(events.Count("GameStarted"), 0) << "the touch ends the hint; the hint's completion starts the run";
  world.Step();
  Release();
  EXPECT_EQ(events.Count("GameStarted"), 1);
  EXPECT_TRUE(Moving());
  EXPECT_EQ(refs.Tutorials->ActiveTutorial(), nullptr);

  // Touches during the run must not raise the start a second time.
  Tap();
  Tap();
  EXPECT_EQ(events.Count("GameStarted"), 1);
}

TEST_F(PlayerTest, LaterLevelsStartOnTheFirstTouchWhichHidesTheUpgradeButtons) {
  Data().SetFirstLevelCompleted(true);
  Data().SetPlayerLevel(2);
  world.Scene().CreateGameObject("Economy").AddComponent<EconomyController>();
  const auto panel = UpgradePanelFactory::Create(world.Scene());
  ASSERT_NE(Load(StraightLevel()), nullptr) << error;
  world.Step(0.02F);
  RunnerEvents events;
  ASSERT_NE(panel.LogButton, nullptr);
  EXPECT_TRUE(panel.LogButton->GetGameObject().ActiveSelf()) << "shown while the level waits";
  EXPECT_EQ(refs.Tutorials->ActiveTutorial(), nullptr);
  EXPECT_FALSE(Moving());

  Press();
  EXPECT_EQ(events.Count("GameStarted"), 1);
  EXPECT_TRUE(Moving());
  EXPECT_FALSE(panel.LogButton->GetGameObject().ActiveSelf());
  EXPECT_FALSE(panel.IncomeButton->GetGameObject().ActiveSelf());
  world.Step();
  Release();

  // Shows the buttons again by hand, so that a later touch which still hid them would be noticed.
  UpgradePanel::Toggle(true);
  Tap();
  EXPECT_EQ(events.Count("GameStarted"), 1) << "only the first touch of a level counts";
  EXPECT_TRUE(panel.LogButton->GetGameObject().ActiveSelf());
}

TEST_F(PlayerTest, AFailedRunStopsTheStackDropsTheRiderAndTheCameraFollowsTwoSecondsMore) {
  struct Case {
    const char* name;
    Json level;
    // The callbacks reach the level through a PlayerTest reference, which is why the class
    // inherits the fixture publicly while the other test classes here use protected inheritance.
    std::function<void(PlayerTest&, RunnerEvents&)> fail;
  };
  // The path falls 200 units over its length of 400, so it crosses the ground height of -40 about
  // 80 units along, well before its end.
  Json downhill = StraightLevel(-30.0F);
  downhill["ground"] = {{"y", -40.0F}};
  const Case cases[] = {
      {"last log removed", StraightLevel(), [](PlayerTest& t, RunnerEvents&) { t.Stack().RemoveLog(100); }},
      {"ground reached", downhill,
       [](PlayerTest& t, RunnerEvents& events) {
         // A failed ASSERT leaves only this lambda; the checks after the call still run and report
         // the missing events.
         ASSERT_TRUE(t.world.StepUntil([&] { return events.Count("OnLogsEmptied") > 0; }, 600));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Four starting logs, so removing 100 asks for far more than there are and empties the stack.
    Data().SetLogUpgradeLevel(4);
    ASSERT_TRUE(LoadAndRun(c.level)) << error;
    world.Seconds(0.3F);
    CharacterBehaviour& rider = Character();
    // The player object is the rider's expected parent once the run has failed; the rider must not
    // stay attached to a log.
    engine::Transform* riderParentAtStart = &Player().GetTransform();
    ASSERT_EQ(CameraFollow(), &rider.GetTransform());
    RunnerEvents events;

    c.fail(*this, events);

    EXPECT_EQ(events.Count("OnLogsEmptied"), 1);
    EXPECT_EQ(events.Count("Failed"), 1) << "raised in the same call";
    EXPECT_FALSE(Moving());
    EXPECT_TRUE(rider.RagdollEnabled);
    EXPECT_TRUE(rider.GameEnded());
    EXPECT_EQ(rider.CurrentLog, nullptr);
    EXPECT_EQ(rider.GetTransform().Parent(), riderParentAtStart);
    EXPECT_FALSE(rider._text->GetGameObject().ActiveSelf());
    EXPECT_FALSE(Leader()._shadow->ActiveSelf());

    // Compared exactly later: a stopped stack must not drift at all, even on the slope.
    const glm::vec3 stoppedAt = Leader().GetTransform().Position();
    // 1.9 seconds and then 0.2 more fall on either side of the two-second mark. Until then the
    // target is the ragdoll's body and no longer the rider's own transform.
    world.Seconds(1.9F);
    EXPECT_EQ(Leader().GetTransform().Position(), stoppedAt);
    EXPECT_EQ(CameraFollow(), &rider._body->GetTransform()) << "the camera follows the falling ragdoll";
    world.Seconds(0.2F);
    // CameraFollow also gives null when there is no current camera, so this shows only that
    // nothing is being followed.
    EXPECT_EQ(CameraFollow(), nullptr);
    EXPECT_EQ(events.Count("OnLogsEmptied"), 1) << "once, though the leading log stays where it failed";
    EXPECT_EQ(events.Count("Failed"), 1);

    // The next case loads its own level into the same scene, so this one is removed first.
    world.Scene().Destroy(level->GetGameObject());
    world.Step();
  }
}

TEST_F(PlayerTest, AnIncomeUpgradeWhileWaitingPlaysTheMoneyParticle) {
  Data().SetFirstLevelCompleted(true);
  ASSERT_NE(Load(StraightLevel()), nullptr) << error;
  world.Step();
  ASSERT_FALSE(Player()._moneyParticle->IsPlaying());
  // Raised directly, without buying anything, so no economy or upgrade panel is needed. The check
  // before it shows that the particle was idle, and no touch has started the run.
  UpgradeController::IncomeUpgraded.Raise();
  EXPECT_TRUE(Player()._moneyParticle->IsPlaying());
}

}  // namespace

// The log stack in play: starting colours, removal order and the end of the
// run, trails, launches at jump points, the dive hint and the finish jump.

#include <gtest/gtest.h>

#include <cmath>

#include "RunnerFixture.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/text/WorldText.h"
#include "engine/ui/Text.h"
#include "game/scenery/StackPainter.h"
#include "game/runner/AirMovementBehaviour.h"
#include "game/runner/CharacterBehaviour.h"
#include "game/runner/JointBehaviour.h"
#include "game/runner/PathFollowMovementBehaviour.h"
#include "game/tutorial/TutorialController.h"

namespace {

using namespace CpiTemplate::Game::Scripts;
using quendra::test::RunnerEvents;
using quendra::test::RunnerFixture;
using Json = RunnerFixture::Json;

// Each test gets its own save, scene and level from RunnerFixture. The helpers set the number of
// full logs through the saved upgrade level and read the result back from the stack and from the
// rider's label.
class StackTest : public testing::Test, protected RunnerFixture {
 protected:
  /// Loads a flat level with the given number of starting logs (the stack does not move).
  void LoadWithLogs(int startingLogs, int chain = 30) {
    // Two different counts are in play: chain is how many log objects the level builds,
    // startingLogs is how many of them are full. With 5 and 30, logs 0 to 4 are full and logs 5 to
    // 29 wait hidden behind them. The upgrade level is saved before Load because the level is
    // initialised there.
    Data().SetLogUpgradeLevel(startingLogs);
    // ASSERT macros return from the function they stand in, so this helper has to return void.
    ASSERT_NE(Load(StraightLevel(0.0F, 400.0F, chain)), nullptr) << error;
    world.Step();
  }
  // Keeps the sequence of ActiveLogs instead of sorting it, so a comparison with {0, 1, 2} also
  // checks that the full logs are listed from front to back.
  static std::vector<int> FullOrders(const StackController& stack) {
    std::vector<int> orders;
    for (const LogBehaviour* log : stack.ActiveLogs()) orders.push_back(log->Order);
    return orders;
  }
  static std::string CountText(CharacterBehaviour& character) { return character._text->GetText(); }
};

TEST_F(StackTest, StartingLogsTakeTheGradientFromTheFrontAndTheRiderShowsTheirCount) {
  LoadWithLogs(3, 50);
  StackController& stack = Stack();
  ASSERT_EQ(stack.Logs.size(), 50U);
  EXPECT_EQ(FullOrders(stack), (std::vector<int>{0, 1, 2}));
  // What the player sees: the painter spreads the gradient over the full logs, front (0) to back (1),
  // kept apart in lightness from the track.
  const std::vector<glm::vec4> tracks = StackPainter::TrackColors(world.Scene());
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const glm::vec4 c = stack.Logs[static_cast<std::size_t>(i)]->MeshRenderer()->GetMaterial().GetColor();
    EXPECT_EQ(c, StackPainter::LogColor(stack.StackColor, i, 3, tracks));
  }
  // The level's only gradient runs from black to white: the front log is dark, the back one lighter.
  EXPECT_LT(stack.Logs[0]->MeshRenderer()->GetMaterial().GetColor().r, 0.1F);
  EXPECT_GT(stack.Logs[2]->MeshRenderer()->GetMaterial().GetColor().r,
            stack.Logs[0]->MeshRenderer()->GetMaterial().GetColor().r + 0.3F);
  EXPECT_FALSE(stack.Logs[3]->MeshRenderer()->Enabled());
  EXPECT_EQ(CountText(Character()), "3");
}

TEST_F(StackTest, RemovingTwoOfFiveTakesTheBackLogsAndBurstsAtTheLastOneRemoved) {
  LoadWithLogs(5);
  StackController& stack = Stack();
  // Read before the removal, as the place where the burst is expected later.
  const glm::vec3 order3 = stack.Logs[3]->GetTransform().Position();
  RunnerEvents events;
  std::vector<int> highestFullAtEachRaise;
  // This handler runs while RemoveLog is still working, so it sees the stack as it is at each
  // raise. When "LogRemoved 4" is raised the highest full order is already 3, which shows that a
  // log leaves the full ones before its event goes out. back() needs at least one full log, and
  // three of the five remain here.
  auto probe = StackController::LogRemoved.Subscribe(
      [&](int) { highestFullAtEachRaise.push_back(FullOrders(stack).back()); });

  stack.RemoveLog(2);

  // The event is class-wide and the handler holds references to locals of this test, so it must be
  // gone before they are.
  StackController::LogRemoved.Unsubscribe(probe);
  // The number in the event is the zero-based Order of the removed log, not the count that is
  // left.
  EXPECT_EQ(events.Only({"LogRemoved", "OnLogsEmptied"}), (std::vector<std::string>{"LogRemoved 4", "LogRemoved 3"}));
  EXPECT_EQ(highestFullAtEachRaise, (std::vector<int>{3, 2})) << "order 4 goes first, then order 3";
  EXPECT_EQ(FullOrders(stack), (std::vector<int>{0, 1, 2}));
  ASSERT_NE(stack._removeParticle, nullptr);
  EXPECT_TRUE(stack._removeParticle->IsPlaying());
  const glm::vec3 burst = stack._removeParticle->GetTransform().Position();
  EXPECT_NEAR(glm::distance(burst, order3), 0.0F, 1e-4F);
  EXPECT_EQ(CountText(Character()), "3");
  // An emptied log stays in the chain: hidden, still following the log ahead.
  EXPECT_FALSE(stack.Logs[4]->MeshRenderer()->Enabled());
  EXPECT_TRUE(stack.Logs[4]->Joint->IsActive());
}

TEST_F(StackTest, RemovingMoreThanThereAreEndsTheRunOnceAfterTheLastLog) {
  LoadWithLogs(4);
  RunnerEvents events;

  Stack().RemoveLog(10);

  // Ten are asked for and four exist, so the request stops at the front log. Orders 3, 2 and 1
  // each raise LogRemoved; emptying order 0 raises none and ends the run instead, with the console
  // line before OnLogsEmptied.
  EXPECT_EQ(events.Only({"LogRemoved", "log: game failed", "OnLogsEmptied"}),
            (std::vector<std::string>{"LogRemoved 3", "LogRemoved 2", "LogRemoved 1", "log: game failed",
                                      "OnLogsEmptied"}));
  EXPECT_TRUE(Stack().ActiveLogs().empty());
  // Checked apart from the sequence above, so the test fixes that Failed comes once but not where
  // it falls among the other events.
  EXPECT_EQ(events.Count("Failed"), 1);
}

// Empty logs behind the last full one wait parked: they stay where they are, so physics and the
// renderer never see them move. A filled log settles 2 units behind the log ahead and follows again;
// an emptied one at the back is parked where it is.
TEST_F(StackTest, EmptyLogsAtTheBackWaitParkedUntilTheyAreFilled) {
  LoadWithLogs(3, 20);
  StackController& stack = Stack();
  stack.ToggleMovement(true);
  auto parked = [&stack] {
    std::vector<int> orders;
    for (const LogBehaviour* log : stack.Logs) {
      if (log->IsParked()) orders.push_back(log->Order);
    }
    return orders;
  };
  std::vector<int> back;
  for (int i = 3; i < 20; ++i) back.push_back(i);
  EXPECT_EQ(parked(), back);
  LogBehaviour& waiting = *stack.Logs[3];
  const glm::vec3 waitingAt = waiting.GetTransform().Position();
  const std::uint64_t version = waiting.GetTransform().Version();
  for (int i = 0; i < 10; ++i) world.Step();
  EXPECT_EQ(waiting.GetTransform().Version(), version) << "a parked log is never moved";
  EXPECT_EQ(waiting.GetTransform().Position(), waitingAt);

  stack.AddLog(2);
  back.erase(back.begin(), back.begin() + 2);
  EXPECT_EQ(parked(), back);
  for (int i = 3; i < 5; ++i) {
    SCOPED_TRACE(i);
    const engine::Transform& filled = stack.Logs[static_cast<std::size_t>(i)]->GetTransform();
    const engine::Transform& ahead = stack.Logs[static_cast<std::size_t>(i - 1)]->GetTransform();
    EXPECT_NEAR(glm::distance(filled.Position(), ahead.Position()), 2.0F, 1e-3F);
    EXPECT_NEAR(glm::distance(filled.Position(), ahead.Position() - 2.0F * ahead.Forward()), 0.0F, 1e-3F);
  }
  for (int i = 0; i < 5; ++i) world.Step();
  EXPECT_NEAR(glm::distance(stack.Logs[4]->GetTransform().Position(), stack.Logs[3]->GetTransform().Position()), 2.0F,
              1e-3F);

  stack.RemoveLog(3);
  back.insert(back.begin(), {2, 3, 4});
  EXPECT_EQ(parked(), back);
  EXPECT_FALSE(stack.Logs[1]->IsParked());
}

// A following log's body only carries its trigger. While the triggers are off (the ride up to the
// finish) physics keeps no record of the followers, so moving them costs it nothing; the finish turns
// the full ones' triggers on, and their bodies come back with them. The leading log keeps its body.
TEST_F(StackTest, FollowingLogsLeavePhysicsWhileTheirTriggersAreOff) {
  LoadWithLogs(3, 20);
  StackController& stack = Stack();
  const engine::PhysicsWorld* physics = engine::PhysicsWorld::Find();
  ASSERT_NE(physics, nullptr);
  auto inPhysics = [&stack] {
    std::vector<int> orders;
    for (const LogBehaviour* log : stack.Logs) {
      const bool body = log->GetComponent<engine::Rigidbody>()->Enabled();
      EXPECT_EQ(log->GetComponent<engine::Collider>()->Enabled(), body) << "log " << log->Order;
      if (body) orders.push_back(log->Order);
    }
    return orders;
  };
  EXPECT_TRUE(inPhysics().empty());
  const int bodies = physics->GetStats().bodies;
  EXPECT_TRUE(Leader().PhysicsBody()->Enabled());

  stack.ToggleLogTriggers(true);
  world.Step();
  EXPECT_EQ(inPhysics(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(physics->GetStats().bodies, bodies + 3);

  stack.ToggleLogTriggers(false);
  world.Step();
  EXPECT_TRUE(inPhysics().empty());
  EXPECT_EQ(physics->GetStats().bodies, bodies);
  EXPECT_TRUE(Leader().PhysicsBody()->Enabled());
}

// A log's add burst shows when the log is filled, and its object rests (out of the particle step) once
// the burst is over; the logs never filled keep theirs at rest all along.
TEST_F(StackTest, TheAddBurstShowsOnAFilledLogAndRestsOnceItIsOver) {
  LoadWithLogs(3, 20);
  StackController& stack = Stack();
  auto showing = [&stack] {
    std::vector<int> orders;
    for (const LogBehaviour* log : stack.Logs) {
      if (log->_addParticle->GetGameObject().ActiveSelf()) orders.push_back(log->Order);
    }
    return orders;
  };
  EXPECT_TRUE(showing().empty());

  stack.AddLog(2);
  EXPECT_EQ(showing(), (std::vector<int>{3, 4}));
  world.Step();
  EXPECT_GT(stack.Logs[3]->_addParticle->ParticleCount(), 0);
  stack.AddLog(1);  // a third burst starts while the first two show
  for (int i = 0; i < 60; ++i) world.Step();
  EXPECT_EQ(showing(), (std::vector<int>{3, 4, 5})) << "each burst rests only after its whole life";
  for (int i = 0; i < 30; ++i) world.Step();
  EXPECT_TRUE(showing().empty());
}

TEST_F(StackTest, TrailsShowOnEveryThirdFullLog) {
  struct Case {
    int logs;
    LogTrailParticle kind;
  };
  // With 7 full logs the last one, order 6, carries a trail; with 8 the last one, order 7, does
  // not. Order 9 is also a multiple of three, but it isn't full in either case and must stay
  // without a trail.
  for (const Case c : {Case{7, LogTrailParticle::Platform}, Case{8, LogTrailParticle::Booster}}) {
    SCOPED_TRACE(c.logs);
    LoadWithLogs(c.logs);
    StackController& stack = Stack();
    stack.ChangeTrailParticle(c.kind);
    for (std::size_t i = 0; i < stack.Logs.size(); ++i) {
      SCOPED_TRACE(i);
      LogBehaviour* log = stack.Logs[i];
      const bool shows = (i == 0 || i == 3 || i == 6);
      EXPECT_EQ(log->CurrentTrail, shows ? c.kind : LogTrailParticle::None);
      const bool platform = shows && c.kind == LogTrailParticle::Platform;
      const bool booster = shows && c.kind == LogTrailParticle::Booster;
      // Each kind of trail has its own left and right particle objects, so the pair of the other
      // kind must be inactive even on a log that shows a trail.
      EXPECT_EQ(log->_pathParticleLeft->GetGameObject().ActiveSelf(), platform);
      EXPECT_EQ(log->_pathParticleRight->GetGameObject().ActiveSelf(), platform);
      EXPECT_EQ(log->_boosterParticleLeft->GetGameObject().ActiveSelf(), booster);
      EXPECT_EQ(log->_boosterParticleRight->GetGameObject().ActiveSelf(), booster);
    }
    stack.ChangeTrailParticle(LogTrailParticle::None);
    for (LogBehaviour* log : stack.Logs) EXPECT_EQ(log->CurrentTrail, LogTrailParticle::None);
    // The next case loads another level into the same scene, so this one is destroyed and a frame
    // stepped first.
    world.Scene().Destroy(level->GetGameObject());
    world.Step();
  }
}

// Launches ---------------------------------------------------------------------

class JumpTest : public StackTest {
 protected:
  /// Runs a straight level of the slope with one jump point at distance 40 (at speed, when given)
  /// and records the leading log's velocity right after the stack handled the jump.
  void RunToJump(float slope, Json jumpPoint, bool diveHintSeen = true, float speed = 0.0F, bool holding = false) {
    Json json = StraightLevel(slope);
    jumpPoint["path"] = 0;
    jumpPoint["distance"] = 40.0F;
    json["jumpPoints"] = Json::array({jumpPoint});
    Data().SetDiveTutorialShown(diveHintSeen);
    ASSERT_TRUE(LoadAndRun(json)) << error;
    if (holding) Press();
    if (speed > 0.0F) PathMover().SetMovementSpeed(speed);
    _probe = JumpPoint::JumpPointEnter.Subscribe([this](LogBehaviour*, JumpPoint* point) {
      jumped = point;
      launch = Leader().PhysicsBody()->Velocity();
    });
    ASSERT_TRUE(world.StepUntil([this] { return jumped != nullptr; }, 300));
    JumpPoint::JumpPointEnter.Unsubscribe(_probe);
  }
  PathFollowMovementBehaviour& PathMover() {
    auto& path = Need<PathBehaviour>(level->GetGameObject().GetComponentInChildren<PathBehaviour>());
    return Need<PathFollowMovementBehaviour>(path.Mover());
  }

  // Doubles as the stop condition of RunToJump. A test that runs several jumps has to set it back
  // to null, or the next wait would end at once with the old point.
  JumpPoint* jumped = nullptr;
  glm::vec3 launch{0.0F};

 private:
  engine::EventToken _probe;
};

TEST_F(JumpTest, ASteepFastClimbLaunchesAtTheTopSpeedAlongTheTwentyDegreeDirection) {
  RunToJump(30.0F, Json::object(), true, 200.0F);
  engine::Rigidbody* body = Leader().PhysicsBody();

  // The path climbs at 30 degrees and the mover runs at 200, yet the launch is 150 units per
  // second at 20 degrees: 150 * sin 20 is about 51.3 and 150 * cos 20 about 140.95.
  EXPECT_NEAR(launch.x, 0.0F, 1e-3F);
  EXPECT_NEAR(launch.y, 51.3F, 0.05F);
  EXPECT_NEAR(launch.z, 141.0F, 0.05F);
  // In flight the air mover is in charge and the body is no longer kinematic, so physics carries
  // it.
  EXPECT_EQ(Stack().Mover, Stack().AirMovement());
  EXPECT_FALSE(body->IsKinematic());
  EXPECT_FALSE(jumped->IsEnabled);
  // The dive is held back for 0.3 s of real time after the launch.
  EXPECT_FALSE(StackController::InputValid);
  // The two waits stand on either side of the 0.3 s limit: 0.25 s is too early, 0.35 s in all is
  // enough.
  world.Seconds(0.25F);
  EXPECT_FALSE(StackController::InputValid);
  world.Seconds(0.1F);
  EXPECT_TRUE(StackController::InputValid);
}

TEST_F(JumpTest, ADownhillStackLaunchesOnlyWhenForcedAndUsesThePointEitherWay) {
  struct Case {
    const char* name;
    Json point;
    bool launches;
  };
  const Case cases[] = {
      {"plain", Json::object(), false},
      {"forced", Json{{"force", true}}, true},
      {"finish", Json{{"finish", true}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunToJump(-30.0F, c.point);
    // The point is used up even in the plain case, where the stack passes it without a launch.
    EXPECT_FALSE(jumped->IsEnabled);
    // A few more frames show that the mover chosen at the point is also the one that stays.
    world.Frames(5);
    if (c.launches) {
      EXPECT_EQ(Stack().Mover, Stack().AirMovement());
      EXPECT_GT(launch.y, 0.0F);
      // The angle is measured from the +z axis in the y-z plane. It is 20 degrees upwards although
      // the path falls at 30, so the launch direction doesn't follow the slope.
      EXPECT_NEAR(std::atan2(launch.y, launch.z) * 180.0F / 3.14159265F, 20.0F, 0.01F);
      EXPECT_NEAR(launch.x, 0.0F, 1e-4F);
    } else {
      EXPECT_EQ(Stack().Mover, &PathMover());
      EXPECT_TRUE(Leader().PhysicsBody()->IsKinematic());
    }
    world.Scene().Destroy(level->GetGameObject());
    world.Step();
    jumped = nullptr;
  }
}

TEST_F(JumpTest, TheFirstJumpOfThePlayersLifeFreezesTheGameUntilATouch) {
  RunToJump(10.0F, Json::object(), false);
  // The hint is marked as shown at the jump itself, before the player has touched the screen.
  EXPECT_TRUE(Data().DiveTutorialShown());
  EXPECT_EQ(world.Time().TimeScale(), 0.0F);
  TutorialBase* hint = refs.Tutorials->ActiveTutorial();
  ASSERT_NE(hint, nullptr);
  EXPECT_TRUE(hint->GetGameObject().ActiveSelf());
  EXPECT_EQ(hint->Text->GetText(), "RELEASE TO FLY");

  // Frozen: the stack stays where it is while the hint's hand keeps pulsing on real time.
  const glm::vec3 frozenAt = Leader().GetTransform().Position();
  const glm::vec3 handBefore = hint->HandImage->GetTransform().LocalScale();
  // Seconds advances real time even with a time scale of 0, so whatever runs on game time must not
  // move at all. That is why the position is compared exactly.
  world.Seconds(1.0F);
  EXPECT_EQ(world.Time().TimeScale(), 0.0F);
  EXPECT_EQ(Leader().GetTransform().Position(), frozenAt);
  EXPECT_NE(hint->HandImage->GetTransform().LocalScale(), handBefore);
  EXPECT_TRUE(StackController::InputValid) << "the launch settles on real time, frozen or not";

  // The touch ends the hint and restores the time scale. The extra frames further down give the
  // stack game time in which to move again.
  Tap();
  world.Step();
  EXPECT_EQ(world.Time().TimeScale(), 1.0F);
  EXPECT_EQ(refs.Tutorials->ActiveTutorial(), nullptr);
  EXPECT_FALSE(hint->GetGameObject().ActiveSelf());
  world.Frames(3);
  EXPECT_NE(Leader().GetTransform().Position(), frozenAt);
}

// "RELEASE TO FLY" ends on the action it names: with the finger down as the game freezes, on its release
// (a new touch would only make the stack dive); with the finger up, on a tap.
TEST_F(JumpTest, TheFirstJumpFreezeEndsOnReleaseWithTheFingerDownAndOnATapWithItUp) {
  struct Case {
    const char* name;
    bool holding;
  };
  for (const Case c : {Case{"finger down", true}, Case{"finger up", false}}) {
    SCOPED_TRACE(c.name);
    RunToJump(10.0F, Json::object(), false, 0.0F, c.holding);
    ASSERT_EQ(world.Time().TimeScale(), 0.0F);
    ASSERT_NE(refs.Tutorials->ActiveTutorial(), nullptr);
    if (c.holding) {
      world.Seconds(0.5F);
      EXPECT_EQ(world.Time().TimeScale(), 0.0F) << "holding on keeps the game frozen";
      Release();
    } else {
      Release();  // a stray lift with no finger down does nothing
      world.Step();
      EXPECT_EQ(world.Time().TimeScale(), 0.0F);
      Tap();
    }
    world.Step();
    EXPECT_EQ(world.Time().TimeScale(), 1.0F);
    EXPECT_EQ(refs.Tutorials->ActiveTutorial(), nullptr);
    if (c.holding) {
      EXPECT_FALSE(Stack().AirMovement()->PointerIsDown()) << "the stack flies, it does not dive";
    }
    Release();
    world.Scene().Destroy(level->GetGameObject());
    world.Step();
    jumped = nullptr;
    Data().SetDiveTutorialShown(false);
  }
}

TEST_F(JumpTest, AfterAFinishJumpLandingOnAPathNoLongerChangesTheMover) {
  // A forced jump that is not the finish lands back on the path; the finish jump never does.
  for (const bool finish : {false, true}) {
    SCOPED_TRACE(finish ? "finish jump" : "forced jump");
    RunToJump(0.0F, Json{{finish ? "finish" : "force", true}});
    // Recording begins after the launch, so a StackEnter counted here is the touch at the end of
    // the flight and not the stack taking the path at the start.
    RunnerEvents events;
    const bool touchedAgain = world.StepUntil([&] { return events.Count("StackEnter") > 0; }, 400);
    ASSERT_TRUE(touchedAgain) << "the flight comes down onto the path";
    // Gives a change of mover caused by the touch time to appear, so that the finish case doesn't
    // pass merely by looking too early.
    world.Frames(2);
    if (finish) {
      EXPECT_EQ(Stack().Mover, Stack().AirMovement());
      EXPECT_TRUE(Stack().FinishJumpEntered());
    } else {
      EXPECT_EQ(Stack().Mover, &PathMover());
    }
    world.Scene().Destroy(level->GetGameObject());
    world.Step();
    jumped = nullptr;
  }
}

}  // namespace

// The three movers in play: entry speed on joining a path, the slope response,
// completion at a path's end, the booster's rising speed and the air dive.

#include <gtest/gtest.h>

#include <cmath>

#include "RunnerFixture.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/runner/AirMovementBehaviour.h"
#include "game/runner/BoosterBehaviour.h"
#include "game/runner/BoosterFollowMovementBehaviour.h"
#include "game/runner/PathFollowMovementBehaviour.h"

namespace {

using namespace CpiTemplate::Game::Scripts;
using quendra::test::RunnerFixture;
using Json = RunnerFixture::Json;

// Checks movement speeds on small generated levels by counting physics steps. The tests load a
// level, bring the stack onto the mover under test, and compare its speed, or the leading log's
// velocity, with worked values. A path or booster mover takes its entry speed from the Velocity it
// holds when it is started, so that is set before ToggleMovement or OnPathEnter is called. Tests
// that load several levels destroy each one and step once before loading the next.
constexpr float kPi = 3.14159265F;
// Equals the fixture's default fixed step, so a frame of this length runs one physics step and
// rates can be checked per step: 100 units per second squared adds 2.
constexpr float kStep = 0.02F;

class MovementTest : public testing::Test, protected RunnerFixture {
 protected:
  // Paths are numbered in the order of the level's JSON list, so 1 is the path a test appends to
  // StraightLevel. ADD_FAILURE does not stop the program, and a reference cannot be empty, hence
  // the abort.
  PathBehaviour& PathAt(std::size_t index) {
    auto paths = level->GetGameObject().GetComponentsInChildren<PathBehaviour>();
    if (index >= paths.size()) {
      ADD_FAILURE() << "no path " << index;
      std::abort();
    }
    return *paths[index];
  }
  // Valid only while the stack rides a path: Need aborts when the mover is null or of another
  // type, such as the air mover.
  PathFollowMovementBehaviour& Current() { return Need<PathFollowMovementBehaviour>(Stack().Mover); }
  // The angle is measured from +z, the direction of a level path, towards +y: 90 points straight
  // up and 135 points up and backwards.
  static glm::vec3 Along(float degreesUp, float speed) {
    const float rad = degreesUp * kPi / 180.0F;
    return speed * glm::vec3(0.0F, std::sin(rad), std::cos(rad));
  }
};

// The base speed is 70, and the incoming 100 adds its aligned share: all of it at 0 degrees and
// half at 45, giving 120 rather than the 140.7 of a plain cosine. From 90 degrees on nothing is
// added, and a backward approach takes nothing away.
TEST_F(MovementTest, JoiningAPathKeepsTheShareOfTheIncomingSpeedAlignedWithIt) {
  ASSERT_NE(Load(StraightLevel(0.0F)), nullptr) << error;
  world.Step(kStep);
  struct Case {
    float degrees;
    float expected;
  };
  for (const Case c : {Case{0.0F, 170.0F}, Case{45.0F, 120.0F}, Case{90.0F, 70.0F}, Case{135.0F, 70.0F}}) {
    SCOPED_TRACE(c.degrees);
    PathFollowMovementBehaviour& mover = Current();
    // The mover is already running from the load or the previous case; stopping it makes
    // ToggleMovement start it afresh and read the new Velocity.
    mover.Deactivate();
    mover.Velocity = Along(c.degrees, 100.0F);
    Stack().ToggleMovement(true);
    EXPECT_NEAR(mover.MovementSpeed(), c.expected, 1e-3F);
  }
}

// Level and rising paths both lose 0.5 a step down to 70, so a 10 degree climb costs no more than
// flat ground. The 20 degree descent gains 2 a step up to 200.
TEST_F(MovementTest, SlopeChangesTheSpeedEveryPhysicsStepWithinItsBounds) {
  struct Case {
    const char* name;
    float slope;
    float perStep;
    float bound;
  };
  const Case cases[] = {
      {"level", 0.0F, -0.5F, 70.0F},
      {"rising", 10.0F, -0.5F, 70.0F},
      {"downhill", -20.0F, 2.0F, 200.0F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(LoadAndRun(StraightLevel(c.slope, 3000.0F))) << error;
    world.Frames(3, kStep);
    PathFollowMovementBehaviour& mover = Current();
    mover.SetMovementSpeed(100.0F);
    world.Step(kStep);
    EXPECT_NEAR(mover.MovementSpeed(), 100.0F + c.perStep, 1e-4F);
    const int toBound = static_cast<int>(std::lround((c.bound - 100.0F) / c.perStep));
    // One step has already run, so toBound - 2 more leave the speed a single step short. Downhill
    // toBound is 50, and 49 steps in total give 198; the ten frames after that must reach 200 and
    // stay there.
    world.Frames(toBound - 2, kStep);
    EXPECT_NEAR(mover.MovementSpeed(), c.bound - c.perStep, 1e-3F);
    world.Frames(10, kStep);
    EXPECT_EQ(mover.MovementSpeed(), c.bound);
    world.Scene().Destroy(level->GetGameObject());
    world.Step();
  }
}

TEST_F(MovementTest, APathShorterThanOneUnitCompletesOnItsFirstStep) {
  Json json = StraightLevel(0.0F);
  json["paths"].push_back(Json{{"points", Json::array({Json::array({30.0F, 0.0F, 50.0F}),
                                                       Json::array({30.0F, 0.0F, 50.8F})})}});
  ASSERT_TRUE(LoadAndRun(json)) << error;
  PathBehaviour& tiny = PathAt(1);
  ASSERT_LT(tiny.Length(), 1.0F);
  MovementBehaviour* mover = tiny.Mover();
  int completions = 0;
  auto token = mover->MovementCompleted.Subscribe([&] { ++completions; });

  // Hands the mover over directly, without the stack having to travel to a path that lies 30 units
  // to the side.
  Stack().ChangeMovementType(mover, true);
  world.Step(kStep);
  EXPECT_TRUE(mover->IsMovementCompleted);
  EXPECT_EQ(completions, 1);
  world.Frames(5, kStep);
  EXPECT_EQ(completions, 1);
  mover->MovementCompleted.Unsubscribe(token);
}

// The entry speed becomes the minimum, and the maximum lies 300 above it. Entering at 50 reads 82
// after one step, while 120 and 150 are unchanged by theirs; from the second step each gains 2.
TEST_F(MovementTest, ABoosterRunsFromItsEntrySpeedToThreeHundredAboveIt) {
  Json json = StraightLevel(0.0F);
  json["paths"].push_back(Json{{"kind", "booster"},
                               {"points", Json::array({Json::array({40.0F, 0.0F, 0.0F}),
                                                       Json::array({40.0F, 0.0F, 4000.0F})})}});
  struct Case {
    float entry;
    float firstStep;
  };
  for (const Case c : {Case{50.0F, 82.0F}, Case{150.0F, 150.0F}, Case{120.0F, 120.0F}}) {
    SCOPED_TRACE(c.entry);
    ASSERT_TRUE(LoadAndRun(json)) << error;
    auto& booster = Need<BoosterBehaviour>(&PathAt(1));
    auto& mover = Need<BoosterFollowMovementBehaviour>(booster.Mover());
    mover.Velocity = glm::vec3(0.0F, 0.0F, c.entry);

    Stack().OnPathEnter(&booster);

    EXPECT_EQ(Stack().Mover, &mover);
    EXPECT_FLOAT_EQ(mover.MinMovementSpeed, c.entry);
    EXPECT_FLOAT_EQ(mover.MaxMovementSpeed, c.entry + 300.0F);
    world.Step(kStep);
    EXPECT_FLOAT_EQ(mover.MovementSpeed(), c.firstStep);
    world.Step(kStep);
    EXPECT_FLOAT_EQ(mover.MovementSpeed(), c.firstStep + 2.0F);
    // One step from here would pass the maximum by 1 (349 + 2 = 351 for an entry of 50), so the
    // value shows the clamp.
    mover.SetMovementSpeed(c.entry + 299.0F);
    world.Frames(3, kStep);
    EXPECT_FLOAT_EQ(mover.MovementSpeed(), c.entry + 300.0F);
    world.Scene().Destroy(level->GetGameObject());
    world.Step();
  }
}

// The launch 1.2 past a booster's end takes the stack at the step its mover completes the path or, as the
// rider reaches ahead of the leading log, a step before it: either way the booster raises its exit once and
// the follow camera comes back (StackController::OnBoosterExit).
TEST_F(MovementTest, ABoosterRaisesItsExitOnceWhenTheLaunchPastItsEndTakesTheStack) {
  Json json = StraightLevel(0.0F);
  json["paths"].push_back(Json{{"kind", "booster"},
                               {"points", Json::array({Json::array({40.0F, 20.0F, 0.0F}),
                                                       Json::array({40.0F, 20.0F, 100.0F})})}});
  json["jumpPoints"] = Json::array({Json{{"position", Json::array({40.0F, 22.0F, 101.2F})}, {"force", true}, {"low", true}}});
  // The entry speeds cover about 3 to 5.2 units a step, so the path's end and the launch point
  // fall at different places within a step, and both orders of completion and launch can occur.
  for (const float entry : {150.0F, 171.0F, 193.0F, 217.0F, 238.0F, 262.0F}) {
    SCOPED_TRACE(entry);
    ASSERT_TRUE(LoadAndRun(json)) << error;
    auto& booster = Need<BoosterBehaviour>(&PathAt(1));
    auto& mover = Need<BoosterFollowMovementBehaviour>(booster.Mover());
    int exits = 0;
    auto exit = BoosterBehaviour::BoosterExit.Subscribe([&] { ++exits; });
    Leader().GetTransform().SetPosition({40.0F, 22.0F, 60.0F});
    mover.Velocity = glm::vec3(0.0F, 0.0F, entry);
    Stack().OnPathEnter(&booster);

    ASSERT_TRUE(world.StepUntil([this] { return Stack().Mover == Stack().AirMovement(); }, 100, kStep));
    // Runs on after the launch so that a second, late exit would be counted too.
    world.Frames(10, kStep);
    EXPECT_EQ(exits, 1);
    BoosterBehaviour::BoosterExit.Unsubscribe(exit);
    world.Scene().Destroy(level->GetGameObject());
    world.Step();
  }
}

TEST_F(MovementTest, HoldingInTheAirDivesOnlyOnceTheLaunchHasSettled) {
  Json json = StraightLevel(0.0F);
  json["jumpPoints"] = Json::array({Json{{"path", 0}, {"distance", 30.0F}, {"force", true}}});
  // With the hint still unseen, the first jump would set the time scale to 0 and the velocity
  // would not change.
  Data().SetDiveTutorialShown(true);
  ASSERT_TRUE(LoadAndRun(json)) << error;
  ASSERT_TRUE(world.StepUntil([this] { return Stack().Mover == Stack().AirMovement(); }, 200, kStep));
  engine::Rigidbody& body = *Leader().PhysicsBody();
  // The change of vertical speed over one physics step, in units per second.
  auto stepDelta = [&] {
    const float before = body.Velocity().y;
    world.Step(kStep);
    return body.Velocity().y - before;
  };
  const float gravityStep = refs.Physics->Gravity().y * kStep;

  const float released = stepDelta();
  Press();
  ASSERT_FALSE(StackController::InputValid);
  const float heldTooEarly = stepDelta();
  // The finger stays down throughout: a press made too early takes effect once input becomes
  // valid, without a new touch.
  world.Seconds(0.3F, kStep);
  ASSERT_TRUE(StackController::InputValid);
  const float held = stepDelta();
  Release();
  const float releasedAgain = stepDelta();

  // Mass 1: the extra pull of 10 always, the dive of 200 only while held once valid.
  EXPECT_NEAR(released, gravityStep - 10.0F * kStep, 1e-3F);
  EXPECT_NEAR(heldTooEarly, gravityStep - 10.0F * kStep, 1e-3F);
  // Holding adds 200 to the constant 10, so one step of 0.02 takes 4.2 off the vertical speed
  // beyond gravity, against 0.2 when released.
  EXPECT_NEAR(held, gravityStep - 210.0F * kStep, 1e-3F);
  EXPECT_NEAR(releasedAgain, gravityStep - 10.0F * kStep, 1e-3F);
  // A landing would have changed the mover and made the measured steps meaningless.
  EXPECT_EQ(Stack().Mover, Stack().AirMovement()) << "still flying";
}

}  // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "PhysicsTestContext.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"

namespace {

using quendra::test::PhysicsTestContext;
using quendra::test::TriggerRecorder;
using Log = std::vector<std::string>;

TEST(PhysicsTriggers, FallingBallEntersAndLeavesOnceAtTheStepItOverlaps) {
  Log log;  // outlives the context, whose teardown still runs hooks
  PhysicsTestContext ctx;
  auto& zone = ctx.CreateTriggerBox("zone", {0, 5, 0}, {4, 2, 4});  // spans y 4…6
  zone.AddComponent<TriggerRecorder>(log, "zone");
  auto& ball = ctx.CreateBall("ball", {0, 10, 0}, 0.5F);
  ball.AddComponent<TriggerRecorder>(log, "ball");

  float enterY = 0, beforeEnterY = 0, exitY = 0, beforeExitY = 0;
  // There is no floor, so the loop ends by height: the ball has left the zone once its centre is
  // below 3.5, well before the limit of 1. The 300 steps only bound a ball that never falls.
  for (int i = 0; i < 300 && ball.GetTransform().Position().y > 1.0F; ++i) {
    const float before = ball.GetTransform().Position().y;
    const std::size_t seen = log.size();
    ctx.SimulateSingleStep();
    const float after = ball.GetTransform().Position().y;
    // Both sides must report within one step, taking the log from 0 to 2 entries. If the events
    // were split over two steps the heights would stay 0 and the check on the height before
    // entering would fail.
    if (seen == 0 && log.size() == 2) std::tie(beforeEnterY, enterY) = std::pair(before, after);
    if (seen == 2 && log.size() == 4) std::tie(beforeExitY, exitY) = std::pair(before, after);
  }
  EXPECT_EQ(log, (Log{"zone.enter(ball)", "ball.enter(zone)", "zone.exit(ball)", "ball.exit(zone)"}));
  // Events come from the poses at the end of the step: no step of delay.
  EXPECT_LT(enterY - 0.5F, 6.0F);
  // Before the step the ball's bottom was still at or above the zone's top at 6, and after it
  // below, so the centre crossed 6.5 in exactly this step. Leaving works the same way with the
  // ball's top and the zone's bottom, at a centre height of 3.5.
  EXPECT_GE(beforeEnterY - 0.5F, 6.0F);
  EXPECT_LT(exitY + 0.5F, 4.0F);
  EXPECT_GE(beforeExitY + 0.5F, 4.0F);
  EXPECT_EQ(ctx.Physics().GetStats().triggerPairs, 0);
}

// None stands for a collider without a Rigidbody, which the case names call static.
enum class Body { None, Kinematic, Dynamic };

// Object "a" is a trigger in each case; the other object may be either a trigger or a solid
// collider. The last field says whether the overlap must produce events.
struct PairCase {
  const char* name;
  Body triggerBody;
  Body otherBody;
  bool otherIsTrigger;
  bool reports;
};

// Trigger pairs follow the usual engine rule: one side must have a Rigidbody.
TEST(PhysicsTriggers, PairsReportOnlyWithARigidbodyOnOneSide) {
  const PairCase cases[] = {
      {"static trigger, static collider", Body::None, Body::None, false, false},
      {"static trigger, kinematic collider", Body::None, Body::Kinematic, false, true},
      {"static trigger, dynamic collider", Body::None, Body::Dynamic, false, true},
      {"kinematic trigger, static collider", Body::Kinematic, Body::None, false, true},
      {"static trigger, static trigger", Body::None, Body::None, true, false},
      {"static trigger, kinematic trigger", Body::None, Body::Kinematic, true, true},
  };
  for (const PairCase& c : cases) {
    SCOPED_TRACE(c.name);
    Log log;
    PhysicsTestContext ctx;
    // Without gravity a dynamic body stays where the test puts it, so the same positions serve all
    // the cases.
    ctx.Physics().SetGravity(glm::vec3(0.0F));
    // Builds a box 2 units wide with the requested body and a recorder under the same name. It
    // captures the log and context by reference, and both are new for each case, so no events
    // carry over.
    auto make = [&](const std::string& name, Body body, bool trigger, glm::vec3 at) -> engine::GameObject& {
      auto& obj = ctx.CreateBox(name, at, {2, 2, 2});
      obj.GetComponent<engine::BoxCollider>()->SetIsTrigger(trigger);
      if (body != Body::None) obj.AddComponent<engine::Rigidbody>().SetIsKinematic(body == Body::Kinematic);
      obj.AddComponent<TriggerRecorder>(log, name);
      return obj;
    };
    make("a", c.triggerBody, true, {0, 0, 0});
    // At x = 10 the second box spans 9 to 11, clear of the first at -1 to 1. The move to 0.5 makes
    // it span -0.5 to 1.5, a definite overlap.
    auto& b = make("b", c.otherBody, c.otherIsTrigger, {10, 0, 0});
    ctx.SimulateSingleStep();
    b.GetTransform().SetPosition({0.5F, 0, 0});
    ctx.SimulateSingleStep();
    // The second step after the move proves that a lasting overlap is not reported again. Pairs
    // without a body must leave the log empty although they overlap just the same.
    ctx.SimulateSingleStep();
    EXPECT_EQ(log, c.reports ? (Log{"a.enter(b)", "b.enter(a)"}) : Log{});
  }
}

TEST(PhysicsTriggers, KinematicBodyMovedByTransformEntersOnceAndLeaves) {
  Log log;
  PhysicsTestContext ctx;
  // Only the zone has a recorder, so the log shows one line per event instead of two.
  ctx.CreateTriggerBox("zone", {0, 0, 0}, {2, 2, 2}).AddComponent<TriggerRecorder>(log, "zone");
  auto& ball = ctx.CreateBall("ball", {-5, 0, 0}, 0.5F, true);
  ctx.SimulateSingleStep();
  EXPECT_TRUE(log.empty());

  ball.GetTransform().SetPosition({0, 0, 0});
  ctx.Simulate(5);  // staying inside does not repeat the enter
  EXPECT_EQ(log, (Log{"zone.enter(ball)"}));
  // The pair stays counted while the ball is inside, even though no new event is sent.
  EXPECT_EQ(ctx.Physics().GetStats().triggerPairs, 1);

  ball.GetTransform().SetPosition({5, 0, 0});
  ctx.SimulateSingleStep();
  EXPECT_EQ(log, (Log{"zone.enter(ball)", "zone.exit(ball)"}));
}

// A trigger on a kinematic body sliding steadily past a row of boxes, as a log in a stack does: every
// box is entered at the step the shapes start to overlap and left at the step they part, even though
// the moving trigger's broadphase bounds are only renewed every few steps.
TEST(PhysicsTriggers, SteadilyMovingTriggerMeetsEachBoxAtTheStepItOverlaps) {
  Log log;
  PhysicsTestContext ctx;
  ctx.Physics().SetGravity(glm::vec3(0.0F));
  // The last two boxes overlap each other, so the slider is inside both at once and the two pairs
  // must be tracked separately.
  const float boxes[] = {0.0F, 3.0F, 6.0F, 6.5F};
  // Names use ten times the position so that 6.0 and 6.5 stay distinct as integers: box60 and
  // box65. The expectation loop has to build them in the same way.
  for (float x : boxes) ctx.CreateBox("box" + std::to_string(static_cast<int>(x * 10.0F)), {x, 0, 0}, {1, 1, 1});
  auto& slider = ctx.CreateBox("slider", {-5, 0, 0}, {1, 1, 1});
  slider.GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
  slider.AddComponent<engine::Rigidbody>().SetIsKinematic(true);
  slider.AddComponent<TriggerRecorder>(log, "slider");
  ctx.SimulateSingleStep();
  Log expected;
  Log seen;
  // This stride never brings the slider to a distance of exactly 1 from a box, so rounding cannot
  // decide whether two shapes touch.
  constexpr float kStepMove = 0.73F;
  // Expected events are computed from positions alone: unit boxes overlap when their centres are
  // less than 1 apart. For the box at 0, step 5 ends at -1.35 and step 6 at -0.62, giving an enter
  // at step 6; step 8 ends at 0.84 and step 9 at 1.57, giving an exit at step 9.
  for (int step = 1; step <= 20; ++step) {
    const float before = -5.0F + kStepMove * static_cast<float>(step - 1);
    const float x = before + kStepMove;
    for (float box : boxes) {
      const std::string name = "box" + std::to_string(static_cast<int>(box * 10.0F));
      const bool was = std::abs(before - box) < 1.0F;
      const bool is = std::abs(x - box) < 1.0F;
      if (!was && is) expected.push_back("step " + std::to_string(step) + " slider.enter(" + name + ")");
      if (was && !is) expected.push_back("step " + std::to_string(step) + " slider.exit(" + name + ")");
    }
    slider.GetTransform().SetPosition({x, 0, 0});
    // Entries past this size were added by the coming step, which lets each be labelled with its
    // step number.
    const std::size_t known = log.size();
    ctx.SimulateSingleStep();
    for (std::size_t i = known; i < log.size(); ++i) seen.push_back("step " + std::to_string(step) + " " + log[i]);
  }
  // Events of different boxes may fall in the same step, and their order there is not part of this
  // test. Sorting as text puts step 10 before step 2, which is harmless since both lists are
  // sorted alike.
  std::sort(expected.begin(), expected.end());
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, expected);
  // Four enters and four exits: the slider ends at 9.6, past all the boxes. This guards against an
  // expectation that is empty or cut short.
  EXPECT_EQ(expected.size(), 8U);
}

// A chain of kinematic triggers on a layer that ignores itself, sliding together through a row of static
// trigger zones, as the logs of a stack ride over the finish zones: each link enters and leaves each zone
// at the step their boxes start and stop overlapping, and the links, overlapping each other all along,
// never report one another.
TEST(PhysicsTriggers, AChainOfTriggersMeetsEachZoneAtTheStepItOverlaps) {
  Log log;
  PhysicsTestContext ctx;
  ctx.Physics().SetGravity(glm::vec3(0.0F));
  constexpr int kChainLayer = 9;
  constexpr int kZoneLayer = 13;
  ctx.Physics().IgnoreLayerCollision(kChainLayer, kChainLayer);
  // Positions keep every pair at least 0.01 away from touching at every step.
  const float zones[] = {0.11F, 3.11F, 6.61F, 7.31F};
  auto zoneName = [](float x) { return "zone" + std::to_string(static_cast<int>(x * 10.0F)); };
  for (float x : zones) ctx.CreateTriggerBox(zoneName(x), {x, 0, 0}, {1, 1, 1}).SetLayer(kZoneLayer);
  constexpr int kLinks = 12;
  constexpr float kSpacing = 0.71F;  // closer than a link is long
  std::vector<engine::GameObject*> links;
  for (int i = 0; i < kLinks; ++i) {
    const std::string name = "link" + std::to_string(i);
    auto& link = ctx.CreateBox(name, {-5.0F - kSpacing * static_cast<float>(i), 0, 0}, {1, 1, 1}, kChainLayer);
    link.GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
    link.AddComponent<engine::Rigidbody>().SetIsKinematic(true);
    link.AddComponent<TriggerRecorder>(log, name);
    links.push_back(&link);
  }
  ctx.SimulateSingleStep();
  ASSERT_TRUE(log.empty());
  Log expected;
  Log seen;
  constexpr float kStepMove = 0.43F;
  for (int step = 1; step <= 60; ++step) {
    for (int i = 0; i < kLinks; ++i) {
      const float start = -5.0F - kSpacing * static_cast<float>(i);
      const float before = start + kStepMove * static_cast<float>(step - 1);
      const float x = start + kStepMove * static_cast<float>(step);
      for (float zone : zones) {
        const bool was = std::abs(before - zone) < 1.0F;
        const bool is = std::abs(x - zone) < 1.0F;
        const std::string prefix = "step " + std::to_string(step) + " link" + std::to_string(i);
        if (!was && is) expected.push_back(prefix + ".enter(" + zoneName(zone) + ")");
        if (was && !is) expected.push_back(prefix + ".exit(" + zoneName(zone) + ")");
      }
      links[static_cast<std::size_t>(i)]->GetTransform().SetPosition({x, 0, 0});
    }
    const std::size_t known = log.size();
    ctx.SimulateSingleStep();
    for (std::size_t i = known; i < log.size(); ++i) seen.push_back("step " + std::to_string(step) + " " + log[i]);
  }
  std::sort(expected.begin(), expected.end());
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(expected.size(), static_cast<std::size_t>(kLinks) * 4U * 2U) << "every link crosses every zone";
}

// Trigger pairs report overlap only: a ball resting on the floor inside a static trigger zone and a
// kinematic trigger holds one contact manifold, the floor's, however long the triggers overlap it.
TEST(PhysicsTriggers, TriggerPairsNeverHoldContactManifolds) {
  Log log;
  PhysicsTestContext ctx;
  ctx.CreateFloor();
  ctx.CreateTriggerBox("zone", {0, 1, 0}, {4, 4, 4}).AddComponent<TriggerRecorder>(log, "zone");
  auto& probe = ctx.CreateBox("probe", {0, 1.2F, 0}, {1, 1, 1});  // over the ball, clear of the floor
  probe.GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
  probe.AddComponent<engine::Rigidbody>().SetIsKinematic(true);
  auto& ball = ctx.CreateBall("ball", {0, 0.5F, 0}, 0.5F);
  ctx.Simulate(30);
  std::sort(log.begin(), log.end());
  EXPECT_EQ(log, (Log{"zone.enter(ball)", "zone.enter(probe)"}));
  EXPECT_EQ(ctx.Physics().GetStats().triggerPairs, 3) << "zone and ball, zone and probe, probe and ball";
  EXPECT_EQ(ctx.Physics().GetStats().contactManifolds, 1) << "only the ball on the floor";
  EXPECT_NEAR(ball.GetTransform().Position().y, 0.5F, 0.02F) << "the ball rests on the floor, untouched";
}

// Static triggers do not stay awake; moving one onto or off a sleeping body still reports.
TEST(PhysicsTriggers, StaticTriggerMovedOverASleepingBodyEntersAndLeaves) {
  Log log;
  PhysicsTestContext ctx;
  // Gravity is off so the ball stays at the origin, where the zone will be moved.
  ctx.Physics().SetGravity(glm::vec3(0.0F));
  auto& zone = ctx.CreateTriggerBox("zone", {-10, 0, 0}, {2, 2, 2});
  zone.AddComponent<TriggerRecorder>(log, "zone");
  auto& ball = ctx.CreateBall("ball", {0, 0, 0}, 0.5F);
  ctx.SimulateSingleStep();
  ball.GetComponent<engine::Rigidbody>()->Sleep();
  ctx.SimulateSingleStep();
  // If the ball were awake, its own activity could produce the events and the test would prove
  // nothing about sleeping bodies.
  ASSERT_TRUE(ball.GetComponent<engine::Rigidbody>()->IsSleeping());

  zone.GetTransform().SetPosition({0, 0, 0});
  ctx.Simulate(3);
  EXPECT_EQ(log, (Log{"zone.enter(ball)"}));
  zone.GetTransform().SetPosition({10, 0, 0});
  ctx.SimulateSingleStep();
  EXPECT_EQ(log, (Log{"zone.enter(ball)", "zone.exit(ball)"}));
}

enum class Removal { Destroy, Deactivate, DisableCollider };

// Each case removes one side of an existing overlap in one way and lists the complete log that
// must follow.
struct RemovalCase {
  const char* name;
  Removal removal;
  bool removeBall;  // else the trigger
  Log expected;
};

// A collider that stops existing inside a trigger ends the overlap at once; only objects that stay active
// and alive hear the exit.
TEST(PhysicsTriggers, RemovalInsideTriggerDeliversExitToTheSurvivingSide) {
  // Destroyed and deactivated objects do not hear their own exit. Disabling only the collider
  // leaves both objects active, so both sides are told.
  const RemovalCase cases[] = {
      {"destroy the ball", Removal::Destroy, true, {"zone.exit(ball)"}},
      {"destroy the trigger", Removal::Destroy, false, {"ball.exit(zone)"}},
      {"deactivate the ball", Removal::Deactivate, true, {"zone.exit(ball)"}},
      {"deactivate the trigger", Removal::Deactivate, false, {"ball.exit(zone)"}},
      {"disable the ball's collider", Removal::DisableCollider, true, {"zone.exit(ball)", "ball.exit(zone)"}},
      {"disable the trigger's collider", Removal::DisableCollider, false, {"zone.exit(ball)", "ball.exit(zone)"}},
  };
  for (const RemovalCase& c : cases) {
    SCOPED_TRACE(c.name);
    Log log;
    PhysicsTestContext ctx;
    auto& zone = ctx.CreateTriggerBox("zone", {0, 0, 0}, {2, 2, 2});
    zone.AddComponent<TriggerRecorder>(log, "zone");
    auto& ball = ctx.CreateBall("ball", {0, 0, 0}, 0.5F, true);
    ball.AddComponent<TriggerRecorder>(log, "ball");
    ctx.SimulateSingleStep();
    ASSERT_EQ(log.size(), 2U);
    // Dropping the two enters leaves only what the removal itself causes.
    log.clear();

    engine::GameObject& target = c.removeBall ? ball : zone;
    switch (c.removal) {
      case Removal::Destroy:
        // Destroy is deferred, so this case alone needs a step before the exit appears; the other
        // two are compared straight after the call.
        ctx.Scene().Destroy(target);
        EXPECT_TRUE(log.empty()) << "destruction waits for the end of the frame";
        ctx.SimulateSingleStep();
        break;
      case Removal::Deactivate:
        target.SetActive(false);
        break;
      case Removal::DisableCollider:
        target.GetComponent<engine::Collider>()->SetEnabled(false);
        break;
    }
    EXPECT_EQ(log, c.expected);
    EXPECT_EQ(ctx.Physics().GetStats().triggerPairs, 0);
    ctx.Simulate(3);
    EXPECT_EQ(log, c.expected) << "no further events";
  }
}

TEST(PhysicsTriggers, ReactivatedInsideTriggerEntersAgain) {
  Log log;
  PhysicsTestContext ctx;
  ctx.CreateTriggerBox("zone", {0, 0, 0}, {2, 2, 2}).AddComponent<TriggerRecorder>(log, "zone");
  auto& ball = ctx.CreateBall("ball", {0, 0, 0}, 0.5F, true);
  ctx.SimulateSingleStep();
  // Both calls happen between two steps, yet they do not cancel out: deactivating ends the overlap
  // and the following step finds a new one.
  ball.SetActive(false);
  ball.SetActive(true);
  ctx.SimulateSingleStep();
  EXPECT_EQ(log, (Log{"zone.enter(ball)", "zone.exit(ball)", "zone.enter(ball)"}));
}

TEST(PhysicsTriggers, IgnoredLayerPairsNeverOverlap) {
  Log log;
  PhysicsTestContext ctx;
  const int ballLayer = 9;
  auto& zone = ctx.CreateTriggerBox("zone", {0, 0, 0}, {2, 2, 2});
  zone.SetLayer(engine::layer::Platform);
  zone.AddComponent<TriggerRecorder>(log, "zone");
  auto& ball = ctx.CreateBall("ball", {0, 0, 0}, 0.5F, true);
  ball.SetLayer(ballLayer);

  // Set before the first step, so the overlapping shapes never form a pair. The query below swaps
  // the arguments to show that the setting holds in both directions.
  ctx.Physics().IgnoreLayerCollision(engine::layer::Platform, ballLayer);
  EXPECT_TRUE(ctx.Physics().GetIgnoreLayerCollision(ballLayer, engine::layer::Platform));
  ctx.Simulate(3);
  EXPECT_TRUE(log.empty());

  // Neither object has moved, so the enter shows that lifting the rule makes physics look at
  // shapes already overlapping.
  ctx.Physics().IgnoreLayerCollision(engine::layer::Platform, ballLayer, false);
  ctx.SimulateSingleStep();
  EXPECT_EQ(log, (Log{"zone.enter(ball)"}));

  // Moving the ball onto an ignored layer while inside ends the overlap.
  ctx.Physics().IgnoreLayerCollision(engine::layer::Platform, 10);
  ball.SetLayer(10);
  ctx.SimulateSingleStep();
  EXPECT_EQ(log, (Log{"zone.enter(ball)", "zone.exit(ball)"}));
}

// The body object has no collider of its own and hears the event through its child's. The zone
// still gets a single enter, naming the child that holds the collider, and the child is told
// before the body.
TEST(PhysicsTriggers, ChildColliderReportsToItsObjectAndItsBodyObject) {
  Log log;
  PhysicsTestContext ctx;
  ctx.CreateTriggerBox("zone", {0, 0, 0}, {2, 2, 2}).AddComponent<TriggerRecorder>(log, "zone");
  auto& body = ctx.Scene().CreateGameObject("body");
  body.GetTransform().SetPosition({-10, 0, 0});
  body.AddComponent<engine::Rigidbody>().SetIsKinematic(true);
  body.AddComponent<TriggerRecorder>(log, "body");
  auto& child = ctx.Scene().CreateGameObject("child", &body.GetTransform());
  child.AddComponent<engine::SphereCollider>(0.5F);
  child.AddComponent<TriggerRecorder>(log, "child");
  ctx.SimulateSingleStep();

  body.GetTransform().SetPosition({0, 0, 0});
  ctx.SimulateSingleStep();
  EXPECT_EQ(log, (Log{"zone.enter(child)", "child.enter(zone)", "body.enter(zone)"}));
}

TEST(PhysicsTriggers, TriggerOnDynamicBodyRidesWithIt) {
  Log log;
  PhysicsTestContext ctx;
  ctx.CreateBox("wall", {0, 0, 0}, {2, 2, 2}).AddComponent<TriggerRecorder>(log, "wall");
  auto& ball = ctx.CreateBall("ball", {-4.1F, 0, 0});
  // Without gravity the ball moves along x only, so its end position can be given exactly.
  ball.GetComponent<engine::Rigidbody>()->SetUseGravity(false);
  ball.GetComponent<engine::Rigidbody>()->SetVelocity({10, 0, 0});
  auto& sensor = ctx.Scene().CreateGameObject("sensor", &ball.GetTransform());
  sensor.AddComponent<engine::SphereCollider>(3.0F).SetIsTrigger(true);
  ctx.SimulateSingleStep();  // the sensor's edge moves from x = -1.1 to -0.9, into the wall (x >= -1)
  EXPECT_EQ(log, (Log{"wall.enter(sensor)"}));
  // The full 0.2 units were covered, from -4.1 to -3.9, so touching the wall with the sensor did
  // not slow the ball.
  EXPECT_NEAR(ball.GetTransform().Position().x, -3.9F, 1e-4F);
}

// Disables a given collider from its own OnTriggerEnter.
class DisableOnEnter : public engine::Component {
 public:
  // A null target means the collider that entered is disabled instead.
  explicit DisableOnEnter(engine::Collider* target) : _target(target) {}

 protected:
  // Runs while the step is still delivering events, which is what the two tests below depend on.
  // The target is cleared after the first call, so a later enter would disable whichever collider
  // entered.
  void OnTriggerEnter(engine::Collider& other) override {
    (_target != nullptr ? *_target : other).SetEnabled(false);
    _target = nullptr;
  }

 private:
  // Borrowed, not owned; it must still exist when the first enter arrives.
  engine::Collider* _target;
};

// The zone's handler disables the ball's collider before the ball has heard its enter. Both enters
// must still come first, followed by the exits, so neither side sees an exit without an enter.
TEST(PhysicsTriggers, HandlerRemovingTheOtherColliderSeesEnterBeforeExit) {
  Log log;
  PhysicsTestContext ctx;
  auto& zone = ctx.CreateTriggerBox("zone", {0, 0, 0}, {2, 2, 2});
  zone.AddComponent<TriggerRecorder>(log, "zone");
  zone.AddComponent<DisableOnEnter>(nullptr);
  ctx.CreateBall("ball", {0, 0, 0}, 0.5F, true).AddComponent<TriggerRecorder>(log, "ball");
  ctx.SimulateSingleStep();
  EXPECT_EQ(log, (Log{"zone.enter(ball)", "ball.enter(zone)", "zone.exit(ball)", "ball.exit(zone)"}));
}

TEST(PhysicsTriggers, EnterOfAColliderRemovedEarlierInTheSameStepIsDropped) {
  Log log;
  PhysicsTestContext ctx;
  auto& zone = ctx.CreateTriggerBox("zone", {0, 0, 0}, {2, 2, 2});
  zone.AddComponent<TriggerRecorder>(log, "zone");
  auto& first = ctx.CreateBall("first", {0, 0, 0}, 0.5F, true);
  auto& second = ctx.CreateBall("second", {0, 0.5F, 0}, 0.5F, true);
  // Both balls overlap the zone in the first step, and the enter of the first one disables the
  // second. The second then gets neither enter nor exit, as its overlap was never announced. The
  // result relies on the first ball being reported first.
  zone.AddComponent<DisableOnEnter>(second.GetComponent<engine::Collider>());
  (void)first;
  ctx.SimulateSingleStep();
  // Another step shows that the dropped enter is not delivered late.
  ctx.SimulateSingleStep();
  EXPECT_EQ(log, (Log{"zone.enter(first)"}));
}

}  // namespace

namespace {

// Trigger overlap is decided from the exact shapes, with no contact points: a kinematic trigger placed a
// hair outside or inside its partner reports accordingly, for turned boxes (their corners), capsules and
// triangle meshes alike.
TEST(PhysicsTriggers, OverlapIsReadFromTheExactShapesAtTheirPoses) {
  enum class Shape { TurnedBox, Capsule, MeshUnderBox, MeshUnderCapsule };
  struct Case {
    const char* name;
    Shape shape;
    float gap;  // distance between the two shapes, negative when they interpenetrate
    bool overlaps;
  };
  const Case cases[] = {
      {"turned box corner just short of a box", Shape::TurnedBox, 0.01F, false},
      {"turned box corner just into a box", Shape::TurnedBox, -0.01F, true},
      {"capsule just short of a box", Shape::Capsule, 0.01F, false},
      {"capsule just into a box", Shape::Capsule, -0.01F, true},
      {"box just above a mesh", Shape::MeshUnderBox, 0.01F, false},
      {"box just into a mesh", Shape::MeshUnderBox, -0.01F, true},
      {"capsule just above a mesh", Shape::MeshUnderCapsule, 0.01F, false},
      {"capsule just into a mesh", Shape::MeshUnderCapsule, -0.01F, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log log;
    PhysicsTestContext ctx;
    ctx.Physics().SetGravity(glm::vec3(0.0F));
    const bool mesh = c.shape == Shape::MeshUnderBox || c.shape == Shape::MeshUnderCapsule;
    if (mesh) {
      // A 20 x 20 ground square at y = 0.
      auto& ground = ctx.Scene().CreateGameObject("ground");
      const glm::vec3 corners[] = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
      const std::uint32_t triangles[] = {0, 2, 1, 0, 3, 2};
      ASSERT_TRUE(ground.AddComponent<engine::MeshCollider>().SetMesh(corners, triangles));
    } else {
      ctx.CreateBox("ground", {0, -0.5F, 0}, {2, 1, 2});  // top face at y = 0
    }
    auto& probe = ctx.Scene().CreateGameObject("probe");
    probe.AddComponent<engine::Rigidbody>().SetIsKinematic(true);
    probe.AddComponent<TriggerRecorder>(log, "probe");
    if (c.shape == Shape::TurnedBox) {
      // A unit cube turned 45° about z stands on an edge: its lowest point is 0.5·√2 below its centre.
      probe.AddComponent<engine::BoxCollider>().SetSize({1, 1, 1});
      probe.GetTransform().SetPositionAndRotation({0, 0.5F * std::sqrt(2.0F) + c.gap, 0},
                                                  glm::angleAxis(glm::radians(45.0F), glm::vec3(0, 0, 1)));
    } else if (c.shape == Shape::MeshUnderBox) {
      probe.AddComponent<engine::BoxCollider>().SetSize({1, 1, 1});
      probe.GetTransform().SetPosition({0.3F, 0.5F + c.gap, 0.2F});
    } else {
      // Radius 0.5, 2 high along y: its lowest point is 1 below its centre.
      probe.AddComponent<engine::CapsuleCollider>(0.5F, 2.0F);
      probe.GetTransform().SetPosition({0.3F, 1.0F + c.gap, 0.2F});
    }
    probe.GetComponent<engine::Collider>()->SetIsTrigger(true);
    ctx.SimulateSingleStep();
    EXPECT_EQ(log, c.overlaps ? Log{"probe.enter(ground)"} : Log{});
  }
}

}  // namespace

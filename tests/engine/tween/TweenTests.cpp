/*
 * Drives tweens through a manager in fixed time steps and checks the written values, the callback
 * order and the state seen through handles. A tween reads its start through a getter, writes
 * through a setter, and is configured by chained calls on the handle before the first update. Most
 * step sizes are binary fractions, so sums of frame times are exact and tweens end on the expected
 * frame. The lambdas capture locals by reference, so those variables must outlive any update that
 * can still reach them.
 */
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "TweenFixture.h"

namespace engine::test {
namespace {

using TweenTest = TweenFixture;

// Hello world: a float moves linearly, finishes exactly, and its handle goes stale.
TEST_F(TweenTest, LinearTweenReachesEndAndIsAutoKilled) {
  float x = 0.0F;
  const Tween t = FloatTo(x, 8.0F, 1.0F);
  Step(0.25F);
  EXPECT_FLOAT_EQ(x, 2.0F);
  EXPECT_FLOAT_EQ(t.Elapsed(), 0.25F);
  Step(0.25F, 3);
  EXPECT_FLOAT_EQ(x, 8.0F);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(tweens.ActiveCount(), 0);
  Step(0.25F);
  EXPECT_FLOAT_EQ(x, 8.0F);
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndConfigurable) {
  float x = 0.0F;
  // Built without the fixture's helper, which would set a linear ease. OutQuad at half time gives
  // 1 - 0.5 * 0.5 = 0.75.
  tweens.To<float>([&] { return x; }, [&](float v) { x = v; }, 1.0F, 1.0F);
  Step(0.5F);
  EXPECT_FLOAT_EQ(x, 0.75F);

  // Set before y's tween is created, which therefore picks up InQuad: 0.5 * 0.5 = 0.25.
  tweens.SetDefaultEase(Ease::InQuad);
  float y = 0.0F;
  tweens.To<float>([&] { return y; }, [&](float v) { y = v; }, 1.0F, 1.0F);
  Step(0.5F);
  EXPECT_FLOAT_EQ(y, 0.25F);
}

TEST_F(TweenTest, StartValueIsCapturedWhenTheDelayEnds) {
  float x = 0.0F;
  bool started = false;
  FloatTo(x, 20.0F, 1.0F).SetDelay(0.5F).OnStart([&] { started = true; });
  Step(0.25F);
  EXPECT_FALSE(started);
  EXPECT_FLOAT_EQ(x, 0.0F);
  x = 10.0F;  // someone moves the value during the delay
  // Uses up the delay exactly, so the tween starts with no progress and x stays at 10. Half a
  // second later it is midway between 10 and 20; a start captured at creation would give 10
  // instead of 15.
  Step(0.25F);
  EXPECT_TRUE(started);
  EXPECT_FLOAT_EQ(x, 10.0F);
  Step(0.5F);
  EXPECT_FLOAT_EQ(x, 15.0F);
}

TEST_F(TweenTest, FromToIgnoresTheCurrentValueAndRelativeAddsToTheStart) {
  int count = -1;
  // There is no getter, so the -1 in count plays no part: a quarter of the way from 1000 to 0 is
  // 750.
  tweens.FromTo<int>([&](int v) { count = v; }, 1000, 0, 1.0F).SetEase(Ease::Linear);
  float x = 5.0F;
  // With SetRelative the 3 is a distance, not an end value: 5 + 3 * 0.25 = 5.75, and finally 8.
  FloatTo(x, 3.0F, 1.0F).SetRelative();
  Step(0.25F);
  EXPECT_EQ(count, 750);
  EXPECT_FLOAT_EQ(x, 5.75F);
  Step(0.75F);
  EXPECT_EQ(count, 0);
  EXPECT_FLOAT_EQ(x, 8.0F);
}

TEST_F(TweenTest, IntValuesRoundToNearest) {
  std::vector<int> seen;
  tweens.FromTo<int>([&](int v) { seen.push_back(v); }, 0, 3, 1.0F).SetEase(Ease::Linear);
  Step(0.25F, 4);  // 0.75, 1.5, 2.25, 3
  // Truncation would give 0, 1, 2, 3 instead; the halfway value 1.5 goes up to 2.
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 2, 3}));
}

TEST_F(TweenTest, VectorAndColourTweensInterpolatePerComponent) {
  glm::vec3 p(0.0F);
  glm::vec4 colour(1.0F, 1.0F, 1.0F, 1.0F);
  // The value type is deduced from the end value.
  tweens.To([&] { return p; }, [&](glm::vec3 v) { p = v; }, glm::vec3(4.0F, -8.0F, 2.0F), 1.0F)
      .SetEase(Ease::Linear);
  // Only alpha differs between start and end, so red must stay at exactly 1 while alpha falls to
  // 0.75.
  tweens.To<glm::vec4>([&] { return colour; }, [&](glm::vec4 v) { colour = v; }, glm::vec4(1.0F, 1.0F, 1.0F, 0.0F),
                       1.0F)
      .SetEase(Ease::Linear);
  Step(0.25F);
  EXPECT_FLOAT_EQ(p.x, 1.0F);
  EXPECT_FLOAT_EQ(p.y, -2.0F);
  EXPECT_FLOAT_EQ(p.z, 0.5F);
  EXPECT_FLOAT_EQ(colour.a, 0.75F);
  EXPECT_FLOAT_EQ(colour.r, 1.0F);
}

TEST_F(TweenTest, SnappingWritesWholeUnits) {
  glm::vec2 p(0.0F);
  tweens.To<glm::vec2>([&] { return p; }, [&](glm::vec2 v) { p = v; }, glm::vec2(-300.0F, 10.0F), 0.75F)
      .SetEase(Ease::OutBack)
      .SetSnapping();
  // Five steps reach 0.625 s and stop short of the end, where the values would be whole anyway. On
  // the first step OutBack is about 0.618, so x would be about -185.47 without snapping.
  for (int i = 0; i < 5; ++i) {
    Step(0.125F);
    EXPECT_EQ(p.x, std::round(p.x));
    EXPECT_EQ(p.y, std::round(p.y));
  }
}

// Rotations are compared by what they do to a vector, since q and -q are the same rotation.
void ExpectSameRotation(const glm::quat& actual, const glm::quat& expected) {
  // Two vectors that are not parallel are needed, since a turn about one of them would leave that
  // one unchanged.
  for (const glm::vec3 v : {glm::vec3(1.0F, 0.0F, 0.0F), glm::vec3(0.0F, 0.0F, 1.0F)}) {
    const glm::vec3 a = actual * v;
    const glm::vec3 e = expected * v;
    EXPECT_NEAR(a.x, e.x, 1e-4);
    EXPECT_NEAR(a.y, e.y, 1e-4);
    EXPECT_NEAR(a.z, e.z, 1e-4);
  }
}

glm::quat AboutUp(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0.0F, 1.0F, 0.0F)); }

TEST_F(TweenTest, RotationSlerpsTheShortWay) {
  glm::quat q = AboutUp(0.0F);
  // The same 90 degree turn written as the negated quaternion must not go the long way round.
  tweens.To<glm::quat>([&] { return q; }, [&](glm::quat v) { q = v; }, -AboutUp(90.0F), 1.0F).SetEase(Ease::Linear);
  Step(0.5F);
  ExpectSameRotation(q, AboutUp(45.0F));
  Step(0.5F);
  ExpectSameRotation(q, AboutUp(90.0F));
}

TEST_F(TweenTest, RelativeAndIncrementalRotationsCompose) {
  glm::quat relative = AboutUp(30.0F);
  tweens.To<glm::quat>([&] { return relative; }, [&](glm::quat v) { relative = v; }, AboutUp(60.0F), 1.0F)
      .SetRelative();
  glm::quat spin = AboutUp(0.0F);
  tweens.To<glm::quat>([&] { return spin; }, [&](glm::quat v) { spin = v; }, AboutUp(80.0F), 1.0F)
      .SetEase(Ease::Linear)
      .SetLoops(3, LoopType::Incremental);
  // The relative turn has finished by now at 30 + 60 = 90 degrees, so its default ease does not
  // matter. The spin is halfway through its second loop: 80 + 40 = 120, and three loops later make
  // 240.
  Step(1.5F);
  ExpectSameRotation(relative, AboutUp(90.0F));
  ExpectSameRotation(spin, AboutUp(120.0F));
  Step(1.5F);
  ExpectSameRotation(spin, AboutUp(240.0F));
}

// One row of the loop table. The time should be a multiple of the 0.25 s frame used by the test,
// or the tween is sampled too early.
struct LoopCase {
  const char* name;
  LoopType type;
  int loops;
  float time;
  float expected;
};

// 0 -> 10 over 1 s, linear, sampled at `time`.
const LoopCase kLoopCases[] = {
    {"restart mid first loop", LoopType::Restart, 3, 0.5F, 5.0F},
    {"restart restarts", LoopType::Restart, 3, 1.25F, 2.5F},
    {"restart ends on end", LoopType::Restart, 3, 3.0F, 10.0F},
    {"yoyo goes back", LoopType::Yoyo, 3, 1.25F, 7.5F},
    {"yoyo goes forth again", LoopType::Yoyo, 3, 2.25F, 2.5F},
    {"yoyo odd count ends on end", LoopType::Yoyo, 3, 3.0F, 10.0F},
    {"yoyo even count ends on start", LoopType::Yoyo, 2, 2.0F, 0.0F},
    {"incremental continues", LoopType::Incremental, 3, 1.5F, 15.0F},
    {"incremental ends past end", LoopType::Incremental, 3, 3.0F, 30.0F},
    {"infinite yoyo keeps going", LoopType::Yoyo, -1, 101.25F, 7.5F},
};

TEST(TweenLoops, ValuesAtTimes) {
  for (const LoopCase& c : kLoopCases) {
    SCOPED_TRACE(c.name);
    // A new manager for each row keeps the endless tween and any unfinished ones from running on
    // into the next case.
    TweenManager tweens;
    float x = 0.0F;
    const Tween t = tweens.To<float>([&] { return x; }, [&](float v) { x = v; }, 10.0F, 1.0F)
                        .SetEase(Ease::Linear)
                        .SetLoops(c.loops, c.type);
    // Times and frame length are exact in binary, so the cast drops nothing: 101.25 / 0.25 is
    // exactly 405 frames.
    const int frames = static_cast<int>(c.time / 0.25F);
    for (int i = 0; i < frames; ++i) tweens.Update(0.25F, 0.25F);
    EXPECT_FLOAT_EQ(x, c.expected);
    // A loop lasts 1 s, so the number of loops is also the lifetime in seconds; a negative count
    // never runs out.
    EXPECT_EQ(t.IsActive(), c.loops < 0 || c.time < static_cast<float>(c.loops));
  }
}

TEST_F(TweenTest, YoyoMirrorsTheEaseOnTheWayBack) {
  float x = 0.0F;
  FloatTo(x, 1.0F, 1.0F).SetEase(Ease::InQuad).SetLoops(2, LoopType::Yoyo);
  Step(1.25F);  // a quarter into the way back: InQuad(0.75)
  // The way back retraces the same curve. Easing the return as a fresh InQuad from 1 to 0 would
  // give 1 - 0.0625 = 0.9375 here.
  EXPECT_FLOAT_EQ(x, 0.5625F);
}

TEST_F(TweenTest, OneLongFrameFiresEveryStepCompleteInOrder) {
  float x = 0.0F;
  int steps = 0;
  FloatTo(x, 1.0F, 0.5F)
      .SetLoops(3)
      .OnStepComplete([&] { ++steps; })
      .OnComplete([&] { events.push_back("complete after " + std::to_string(steps)); });
  // The three loops need only 1.5 s. Each must still report its own step, and OnComplete has to
  // come after the last one, when steps is 3.
  Step(10.0F);
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(events, (std::vector<std::string>{"complete after 3"}));
}

TEST_F(TweenTest, InfiniteLoopsNeverCompleteAndCountLoops) {
  float x = 0.0F;
  const Tween t = FloatTo(x, 1.0F, 1.0F).SetLoops(-1).OnComplete(Record("complete"));
  Step(0.5F, 200);
  EXPECT_TRUE(t.IsActive());
  EXPECT_EQ(t.CompletedLoops(), 100);
  EXPECT_EQ(t.Duration(), std::numeric_limits<float>::infinity());
  // Passing false asks for the time within the current loop. After exactly 100 loops that is the
  // start of the next one, 0 rather than 1.
  EXPECT_FLOAT_EQ(t.Elapsed(false), 0.0F);
  EXPECT_TRUE(events.empty());
}

TEST_F(TweenTest, CallbacksFireInOrderAndOnce) {
  float x = 0.0F;
  FloatTo(x, 1.0F, 0.5F)
      .SetDelay(0.25F)
      .SetLoops(2)
      .OnStart(Record("start"))
      .OnUpdate(Record("update"))
      .OnStepComplete(Record("step"))
      .OnComplete(Record("complete"))
      .OnKill(Record("kill"));
  // The first frame uses up the delay, so start and an update fire at zero progress. Frames three
  // and five each end a loop, the fifth also completes and kills, and the sixth adds nothing.
  Step(0.25F, 6);
  EXPECT_EQ(events, (std::vector<std::string>{"start", "update", "update", "update", "step", "update", "update",
                                              "step", "complete", "kill"}));
}

TEST_F(TweenTest, KillWithoutCompleteLeavesTheValue) {
  float x = 0.0F;
  const Tween t = FloatTo(x, 4.0F, 1.0F).OnComplete(Record("complete")).OnKill(Record("kill"));
  Step(0.25F);
  t.Kill();
  EXPECT_FLOAT_EQ(x, 1.0F);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(events, (std::vector<std::string>{"kill"}));
  t.Kill(true);  // stale: nothing more happens
  Step(0.25F);
  EXPECT_FLOAT_EQ(x, 1.0F);
  EXPECT_EQ(events.size(), 1U);
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEndOnce) {
  float x = 0.0F;
  const Tween t = FloatTo(x, 4.0F, 1.0F)
                      .SetDelay(1.0F)
                      .SetLoops(3, LoopType::Incremental)
                      .OnStart(Record("start"))
                      .OnComplete(Record("complete"))
                      .OnKill(Record("kill"));
  x = 2.0F;
  t.Kill(true);  // still in its delay: starts from the current value, then finishes
  // The start is captured as 2, so each loop adds 4 - 2 = 2, and three incremental loops end at 2
  // + 3 * 2 = 8.
  EXPECT_FLOAT_EQ(x, 8.0F);
  EXPECT_EQ(events, (std::vector<std::string>{"start", "complete", "kill"}));
}

TEST_F(TweenTest, CompletingAnInfiniteTweenFinishesTheCurrentLoop) {
  float x = 0.0F;
  const Tween t = FloatTo(x, 1.0F, 1.0F).SetLoops(-1, LoopType::Yoyo).OnComplete(Record("complete"));
  Step(1.25F);  // on the way back
  t.Complete();
  // The loop in progress runs from 1 back to 0, so finishing it lands on the start value, not on
  // the end value.
  EXPECT_FLOAT_EQ(x, 0.0F);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(events, (std::vector<std::string>{"complete"}));
}

TEST_F(TweenTest, KillTargetIsExact) {
  float a = 0.0F;
  float b = 0.0F;
  FloatTo(a, 1.0F, 1.0F);
  FloatTo(a, 1.0F, 1.0F).SetDelay(5.0F);
  const Tween other = FloatTo(b, 1.0F, 1.0F);
  Step(0.5F);
  EXPECT_TRUE(tweens.IsTweening(&a));
  // Both tweens of a count, including the one still waiting in its delay. Without the complete
  // argument a stays at 0.5.
  EXPECT_EQ(tweens.KillTarget(&a), 2);
  EXPECT_FALSE(tweens.IsTweening(&a));
  EXPECT_TRUE(tweens.IsTweening(&b));
  EXPECT_EQ(tweens.KillTarget(&a), 0);
  Step(0.25F);
  EXPECT_FLOAT_EQ(a, 0.5F);
  EXPECT_FLOAT_EQ(b, 0.75F);
  EXPECT_TRUE(other.IsActive());
}

TEST_F(TweenTest, KillTargetWithCompleteAndKillAll) {
  float a = 0.0F;
  float b = 0.0F;
  FloatTo(a, 3.0F, 1.0F);
  FloatTo(b, 3.0F, 1.0F);
  Step(0.25F);
  EXPECT_EQ(tweens.KillTarget(&a, true), 1);
  EXPECT_FLOAT_EQ(a, 3.0F);
  // Only b's tween is left to count, since the completed one is already gone; b keeps 3 * 0.25 =
  // 0.75.
  EXPECT_EQ(tweens.KillAll(), 1);
  EXPECT_FLOAT_EQ(b, 0.75F);
  EXPECT_EQ(tweens.ActiveCount(), 0);
  EXPECT_FALSE(tweens.IsTweening(&b));
}

TEST_F(TweenTest, PausedTweensHoldAndCountAsTweening) {
  float x = 0.0F;
  const Tween t = FloatTo(x, 1.0F, 1.0F);
  Step(0.25F);
  t.Pause();
  Step(0.25F, 4);
  EXPECT_FLOAT_EQ(x, 0.25F);
  EXPECT_FALSE(t.IsPlaying());
  EXPECT_TRUE(tweens.IsTweening(&x));
  // The second argument narrows the question to tweens that are playing, which leaves out a paused
  // one.
  EXPECT_FALSE(tweens.IsTweening(&x, true));
  t.Play();
  Step(0.25F);
  EXPECT_FLOAT_EQ(x, 0.5F);
}

TEST_F(TweenTest, ScaledTweensFreezeAtTimeScaleZeroUnscaledOnesDoNot) {
  float scaled = 0.0F;
  float real = 0.0F;
  FloatTo(scaled, 1.0F, 1.0F);
  FloatTo(real, 1.0F, 1.0F).SetUpdate(true);
  // The first argument is scaled time and the second unscaled. Passing zero for one at a time
  // shows that each tween listens to its own clock only.
  tweens.Update(0.0F, 0.5F);
  EXPECT_FLOAT_EQ(scaled, 0.0F);
  EXPECT_FLOAT_EQ(real, 0.5F);
  tweens.Update(0.25F, 0.0F);
  EXPECT_FLOAT_EQ(scaled, 0.25F);
  EXPECT_FLOAT_EQ(real, 0.5F);
}

TEST_F(TweenTest, DelayedCallRunsOnRealTimeByDefault) {
  int real = 0;
  int game = 0;
  tweens.DelayedCall(0.2F, [&] { ++real; });
  tweens.DelayedCall(0.2F, [&] { ++game; }, false);
  // Half a second passes on the unscaled clock, well beyond the 0.2 s delay, and the default call
  // must fire just once. The call made with false waits for scaled time.
  for (int i = 0; i < 10; ++i) tweens.Update(0.0F, 0.05F);  // the game is frozen
  EXPECT_EQ(real, 1);
  EXPECT_EQ(game, 0);
  tweens.Update(0.25F, 0.25F);
  EXPECT_EQ(real, 1);
  EXPECT_EQ(game, 1);
}

TEST_F(TweenTest, StaleHandleDoesNotReachTheSlotsNextTween) {
  float a = 0.0F;
  float b = 0.0F;
  const Tween first = FloatTo(a, 1.0F, 1.0F);
  first.Kill();
  const Tween second = FloatTo(b, 1.0F, 1.0F);
  ASSERT_EQ(first.Id().index, second.Id().index);  // the slot was reused
  EXPECT_FALSE(first.IsActive());
  EXPECT_FALSE(first == second);
  // The slot now belongs to the second tween, so each call through the old handle must be dropped
  // although the index matches. If one got through, b would be killed, paused or given five loops.
  first.Kill();
  first.Pause();
  first.SetLoops(5);
  Step(0.5F);
  EXPECT_TRUE(second.IsPlaying());
  EXPECT_EQ(second.Loops(), 1);
  EXPECT_FLOAT_EQ(b, 0.5F);
}

TEST_F(TweenTest, NullHandleIsHarmless) {
  const Tween none;
  // Chained setters on an empty handle have to return something that can be chained further, and
  // Kill(true) has nothing to complete.
  none.SetEase(Ease::OutBack).SetLoops(3).Kill(true);
  none.Complete();
  EXPECT_FALSE(none.IsActive());
  EXPECT_EQ(none.Duration(), 0.0F);
  EXPECT_EQ(none.Target(), nullptr);
}

TEST_F(TweenTest, KeptAliveTweenReportsCompleteAndRestarts) {
  float x = 0.0F;
  const Tween t = FloatTo(x, 2.0F, 1.0F).SetDelay(0.5F).SetAutoKill(false).OnStart(Record("start"));
  Step(0.5F, 4);
  EXPECT_TRUE(t.IsActive());
  EXPECT_TRUE(t.IsComplete());
  EXPECT_FALSE(tweens.IsTweening(&x));
  // After 2 s of updates the elapsed time stops at the duration, and neither figure includes the
  // 0.5 s delay.
  EXPECT_FLOAT_EQ(t.Elapsed(), 1.0F);
  EXPECT_FLOAT_EQ(t.Duration(), 1.0F);
  EXPECT_FLOAT_EQ(t.Delay(), 0.5F);

  t.Restart();  // back to the captured start; the delay plays again
  EXPECT_FLOAT_EQ(x, 0.0F);
  // One second is split into 0.5 s of delay and 0.5 s of movement, half of the way to 2. OnStart
  // does not fire again after a restart.
  Step(0.5F, 2);
  EXPECT_FLOAT_EQ(x, 1.0F);
  EXPECT_EQ(events, (std::vector<std::string>{"start"}));
}

TEST_F(TweenTest, CustomEaseFunctionAndCurve) {
  float a = 0.0F;
  float b = 0.0F;
  FloatTo(a, 1.0F, 1.0F).SetEase([](float t) { return t * t * t; });
  FloatTo(b, 1.0F, 1.0F).SetEase(EaseCurve::EaseInOut());
  Step(0.25F);
  // The custom function receives progress from 0 to 1: 0.25 cubed is 0.015625.
  EXPECT_FLOAT_EQ(a, 0.015625F);
  EXPECT_FLOAT_EQ(b, 0.15625F);
}

TEST_F(TweenTest, ZeroDurationFinishesOnFirstUpdate) {
  float x = 0.0F;
  FloatTo(x, 5.0F, 0.0F).OnComplete(Record("complete"));
  // Even an update with no time in it must complete the tween, so progress cannot depend on
  // elapsed time divided by duration here.
  tweens.Update(0.0F, 0.0F);
  EXPECT_FLOAT_EQ(x, 5.0F);
  EXPECT_EQ(events, (std::vector<std::string>{"complete"}));
}

TEST_F(TweenTest, ManyTweensShareAFrameWithoutCrossTalk) {
  std::vector<float> values(1000, 0.0F);
  // Each tween holds a reference to its element, so the vector must not grow or be destroyed while
  // they run. Every tween has a different end, so a value written to the wrong element would show.
  for (std::size_t i = 0; i < values.size(); ++i) FloatTo(values[i], static_cast<float>(i), 1.0F);
  Step(0.5F);
  for (std::size_t i = 0; i < values.size(); i += 97) EXPECT_FLOAT_EQ(values[i], 0.5F * static_cast<float>(i));
  EXPECT_EQ(tweens.ActiveCount(), 1000);
}

}  // namespace
}  // namespace engine::test

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TweenFixture.h"

namespace engine::test {
namespace {

using SequenceTest = TweenFixture;

// x: 0 -> 1 over 1 s, joined by y: 0 -> 1 over 0.5 s, then 0.5 s of nothing,
// a callback, and x: -> 2 over 1 s. Total 2.5 s.
class BuiltSequence : public TweenFixture {
 protected:
  void SetUp() override {
    seq = tweens.CreateSequence()
              .Append(FloatTo(x, 1.0F, 1.0F).OnStart(Record("a start")).OnComplete(Record("a done")))
              .Join(FloatTo(y, 1.0F, 0.5F).OnComplete(Record("b done")))
              .AppendInterval(0.5F)
              .AppendCallback(Record("callback"))
              .Append(FloatTo(x, 2.0F, 1.0F).OnStart(Record("c start")).OnComplete(Record("c done")))
              .OnComplete(Record("sequence done"));
  }

  float x = 0.0F;
  float y = 0.0F;
  Sequence seq;
};

TEST_F(BuiltSequence, LaysOutAppendJoinIntervalAndCallback) {
  EXPECT_FLOAT_EQ(seq.Duration(), 2.5F);
  EXPECT_EQ(tweens.ActiveCount(), 1);  // the children belong to the sequence

  Step(0.5F);
  EXPECT_FLOAT_EQ(x, 0.5F);
  EXPECT_FLOAT_EQ(y, 1.0F);
  Step(0.75F);  // 1.25: in the interval
  EXPECT_FLOAT_EQ(x, 1.0F);
  EXPECT_EQ(events, (std::vector<std::string>{"a start", "b done", "a done"}));
  Step(0.5F);  // 1.75: the callback fired and the last tween started from where the first ended
  EXPECT_FLOAT_EQ(x, 1.25F);
  Step(0.75F);
  EXPECT_FLOAT_EQ(x, 2.0F);
  EXPECT_EQ(events, (std::vector<std::string>{"a start", "b done", "a done", "callback", "c start", "c done",
                                              "sequence done"}));
  EXPECT_FALSE(seq.IsActive());
}

// Within one frame each element runs to the frame's time in start order, so
// the first tween finishes before the one joined to it is looked at.
TEST_F(BuiltSequence, OneLongFramePlaysElementsInStartOrder) {
  Step(10.0F);
  EXPECT_FLOAT_EQ(x, 2.0F);
  EXPECT_EQ(events, (std::vector<std::string>{"a start", "a done", "b done", "callback", "c start", "c done",
                                              "sequence done"}));
}

TEST_F(BuiltSequence, KillWithCompletePlaysEveryRemainingStep) {
  Step(0.25F);
  seq.Kill(true);
  EXPECT_FLOAT_EQ(x, 2.0F);
  EXPECT_FLOAT_EQ(y, 1.0F);
  EXPECT_EQ(events.back(), "sequence done");
  EXPECT_EQ(events.size(), 7U);
}

TEST_F(BuiltSequence, KillingTheSequenceKillsItsChildren) {
  int childKills = 0;
  const Tween child = FloatTo(y, 5.0F, 1.0F).OnKill([&] { ++childKills; });
  const Sequence other = tweens.CreateSequence().Append(child);
  EXPECT_TRUE(child.IsNested());
  child.Kill();  // a nested tween is controlled through its sequence only
  EXPECT_TRUE(child.IsActive());
  other.Kill();
  EXPECT_FALSE(child.IsActive());
  EXPECT_EQ(childKills, 1);
}

TEST_F(SequenceTest, InsertPlacesAtTimeAndChildDelayCountsInTheSpan) {
  float a = 0.0F;
  float b = 0.0F;
  const Sequence seq = tweens.CreateSequence()
                           .Insert(1.0F, FloatTo(b, 1.0F, 1.0F))
                           .Insert(0.0F, FloatTo(a, 1.0F, 1.0F).SetDelay(0.5F))
                           .InsertCallback(0.75F, Record("at 0.75"));
  EXPECT_FLOAT_EQ(seq.Duration(), 2.0F);
  Step(0.5F);
  EXPECT_FLOAT_EQ(a, 0.0F);
  Step(0.5F);
  EXPECT_FLOAT_EQ(a, 0.5F);
  EXPECT_FLOAT_EQ(b, 0.0F);
  EXPECT_EQ(events, (std::vector<std::string>{"at 0.75"}));
  Step(0.5F);
  EXPECT_FLOAT_EQ(a, 1.0F);
  EXPECT_FLOAT_EQ(b, 0.5F);
}

TEST_F(SequenceTest, RestartLoopsRewindAndReplayCallbacks) {
  // A pulsing hint: shrink, grow another part, then both return, looping forever.
  float hand = 1.0F;
  float point = 1.0F;
  int loopsSeen = 0;
  const Sequence seq = tweens.CreateSequence()
                           .Append(FloatTo(hand, 0.5F, 1.0F))
                           .Append(FloatTo(point, 2.0F, 1.0F))
                           .AppendInterval(0.5F)
                           .Append(FloatTo(hand, 1.0F, 0.5F))
                           .Join(FloatTo(point, 1.0F, 0.5F))
                           .AppendCallback([&] { ++loopsSeen; })
                           .SetLoops(-1);
  Step(1.5F);
  EXPECT_FLOAT_EQ(hand, 0.5F);
  EXPECT_FLOAT_EQ(point, 1.5F);
  Step(1.5F);  // 3.0: exactly one loop played
  EXPECT_EQ(loopsSeen, 1);
  EXPECT_FLOAT_EQ(hand, 1.0F);
  EXPECT_FLOAT_EQ(point, 1.0F);
  Step(0.5F);  // half way through the second shrink
  EXPECT_FLOAT_EQ(hand, 0.75F);
  EXPECT_FLOAT_EQ(point, 1.0F);
  Step(3.0F * 4.0F - 0.5F);
  EXPECT_EQ(loopsSeen, 5);
  EXPECT_EQ(seq.CompletedLoops(), 5);
  EXPECT_TRUE(seq.IsActive());

  // Completing an endless sequence finishes the loop in progress.
  Step(0.5F);
  seq.Kill(true);
  EXPECT_EQ(loopsSeen, 6);
  EXPECT_FLOAT_EQ(hand, 1.0F);
  EXPECT_FLOAT_EQ(point, 1.0F);
}

TEST_F(SequenceTest, YoyoPlaysTheTimelineBackwards) {
  float a = 0.0F;
  float b = 0.0F;
  tweens.CreateSequence()
      .Append(FloatTo(a, 1.0F, 1.0F))
      .Append(FloatTo(b, 1.0F, 1.0F))
      .InsertCallback(1.0F, Record("middle"))
      .SetLoops(2, LoopType::Yoyo);
  Step(1.5F);
  EXPECT_FLOAT_EQ(a, 1.0F);
  EXPECT_FLOAT_EQ(b, 0.5F);
  Step(1.0F);  // 2.5: half a second into the way back
  EXPECT_FLOAT_EQ(a, 1.0F);
  EXPECT_FLOAT_EQ(b, 0.5F);
  Step(1.0F);  // 3.5
  EXPECT_FLOAT_EQ(a, 0.5F);
  EXPECT_FLOAT_EQ(b, 0.0F);
  Step(0.5F);
  EXPECT_FLOAT_EQ(a, 0.0F);
  EXPECT_EQ(events, (std::vector<std::string>{"middle", "middle"}));
  EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(SequenceTest, NestedSequencesPlayInsideTheirParent) {
  float a = 0.0F;
  float b = 0.0F;
  const Sequence inner = tweens.CreateSequence().Append(FloatTo(a, 1.0F, 0.5F)).SetLoops(2);
  const Sequence outer =
      tweens.CreateSequence().AppendInterval(0.5F).Append(inner).Append(FloatTo(b, 1.0F, 1.0F));
  EXPECT_FLOAT_EQ(outer.Duration(), 2.5F);
  Step(1.25F);  // inner: 0.75 in, second loop
  EXPECT_FLOAT_EQ(a, 0.5F);
  EXPECT_EQ(inner.CompletedLoops(), 1);
  Step(0.75F);
  EXPECT_FLOAT_EQ(a, 1.0F);
  EXPECT_FLOAT_EQ(b, 0.5F);
  Step(0.5F);
  EXPECT_FALSE(outer.IsActive());
  EXPECT_FALSE(inner.IsActive());
}

TEST_F(SequenceTest, BuildingIsOnlyPossibleBeforeTheStart) {
  float a = 0.0F;
  float b = 0.0F;
  float stray = 0.0F;
  const Tween running = FloatTo(a, 1.0F, 1.0F);
  const Sequence seq = tweens.CreateSequence().Append(FloatTo(b, 1.0F, 1.0F));
  Step(0.25F);
  // The sequence has started: nothing is added, and the rejected tween plays on its own.
  seq.Append(FloatTo(stray, 3.0F, 0.75F)).AppendInterval(3.0F);
  EXPECT_FLOAT_EQ(seq.Duration(), 1.0F);
  const Sequence late = tweens.CreateSequence().Append(running);  // the tween has started
  EXPECT_FALSE(running.IsNested());
  EXPECT_FLOAT_EQ(late.Duration(), 0.0F);
  seq.Append(seq);
  Step(0.75F);
  EXPECT_FLOAT_EQ(a, 1.0F);
  EXPECT_FLOAT_EQ(b, 1.0F);
  EXPECT_FLOAT_EQ(stray, 3.0F);
}

TEST_F(SequenceTest, CallbackOnlySequenceFiresOnceAndDelayedSequenceWaits) {
  tweens.CreateSequence().AppendCallback(Record("now")).SetLoops(-1);
  tweens.CreateSequence().AppendCallback(Record("later")).SetDelay(0.5F);
  Step(0.25F);
  EXPECT_EQ(events, (std::vector<std::string>{"now"}));
  Step(0.25F);
  EXPECT_EQ(events, (std::vector<std::string>{"now", "later"}));
  EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(SequenceTest, KillTargetReachesSequencesThroughTheirTarget) {
  float a = 0.0F;
  int owner = 0;
  const Sequence seq = tweens.CreateSequence().Append(FloatTo(a, 1.0F, 1.0F)).SetTarget(&owner);
  Step(0.25F);
  EXPECT_FALSE(tweens.IsTweening(&a));  // nested tweens answer through their sequence
  EXPECT_TRUE(tweens.IsTweening(&owner));
  EXPECT_EQ(tweens.KillTarget(&owner, true), 1);
  EXPECT_FLOAT_EQ(a, 1.0F);
  EXPECT_FALSE(seq.IsActive());
}

}  // namespace
}  // namespace engine::test

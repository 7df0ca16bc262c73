// Callbacks that create, kill and complete tweens while the manager is
// running them.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TweenFixture.h"

namespace engine::test {
namespace {

using ReentrancyTest = TweenFixture;

TEST_F(ReentrancyTest, KillingItselfInOnCompleteFiresOnKillOnce) {
  float x = 0.0F;
  for (const bool complete : {false, true}) {
    SCOPED_TRACE(complete);
    events.clear();
    // The handle is declared before the tween is built because the callback captures it by
    // reference; it is assigned by the time Step runs the callback.
    Tween t;
    t = FloatTo(x, 1.0F, 0.5F)
            .OnComplete([&, complete] {
              events.emplace_back("complete");
              // The tween is already completing, so neither form of Kill may fire OnComplete
              // again, and the automatic kill that follows must not add a second kill event.
              t.Kill(complete);
            })
            .OnKill(Record("kill"));
    Step(0.5F);
    EXPECT_EQ(events, (std::vector<std::string>{"complete", "kill"}));
    EXPECT_FALSE(t.IsActive());
  }
}

TEST_F(ReentrancyTest, TweenCreatedInOnCompleteStartsOnTheNextUpdate) {
  float x = 0.0F;
  float y = 0.0F;
  Tween follower;
  // The follower is created in the middle of an update. It must not receive any of that frame's
  // 0.5 s, so y and its elapsed time are still zero afterwards.
  FloatTo(x, 1.0F, 0.5F).OnComplete([&] { follower = FloatTo(y, 1.0F, 1.0F); });
  Step(0.5F);
  ASSERT_TRUE(follower.IsActive());
  EXPECT_FLOAT_EQ(y, 0.0F);
  EXPECT_FLOAT_EQ(follower.Elapsed(), 0.0F);
  Step(0.25F);
  EXPECT_FLOAT_EQ(y, 0.25F);
}

TEST_F(ReentrancyTest, KillingALaterTweenFromOnUpdateStopsItThisFrame) {
  float x = 0.0F;
  float y = 0.0F;
  Tween victim;
  // This tween was created first and is updated first, so the kill lands before the victim has had
  // its turn: y is never written and no victim update is recorded.
  FloatTo(x, 1.0F, 1.0F).OnUpdate([&] { victim.Kill(); });
  victim = FloatTo(y, 1.0F, 1.0F).OnUpdate(Record("victim update")).OnKill(Record("victim kill"));
  Step(0.25F);
  EXPECT_FLOAT_EQ(y, 0.0F);
  EXPECT_EQ(events, (std::vector<std::string>{"victim kill"}));
}

TEST_F(ReentrancyTest, KillWithCompleteFromItsOwnOnUpdateFinishesTheStepThenCompletes) {
  float x = 0.0F;
  Tween t;
  t = FloatTo(x, 4.0F, 1.0F)
          .OnUpdate([&] {
            events.emplace_back("update");
            // Called when x is only at 1. The running update finishes first, then the jump to 4
            // fires OnUpdate again, which must not start another completion.
            t.Kill(true);
          })
          .OnStepComplete(Record("step"))
          .OnComplete(Record("complete"))
          .OnKill(Record("kill"));
  Step(0.25F);
  EXPECT_FLOAT_EQ(x, 4.0F);
  // The second update is the jump to the end; its own Kill(true) is already queued.
  EXPECT_EQ(events, (std::vector<std::string>{"update", "update", "step", "complete", "kill"}));
  EXPECT_FALSE(t.IsActive());
}

TEST_F(ReentrancyTest, RestartFromOnCompleteReplaysInsteadOfDying) {
  float x = 0.0F;
  int completions = 0;
  Tween t;
  t = FloatTo(x, 1.0F, 0.5F).OnComplete([&] {
    // Restarting inside OnComplete cancels the automatic kill. Frames one and two complete and
    // restart, frame three completes for good, and the last two frames find nothing to run.
    if (++completions < 3) t.Restart();
  });
  Step(0.5F, 5);
  EXPECT_EQ(completions, 3);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(ReentrancyTest, KillAllFromACallbackStopsEveryoneAndLeavesNewTweensAlone) {
  float a = 0.0F;
  float b = 0.0F;
  float c = 0.0F;
  Tween created;
  FloatTo(a, 1.0F, 1.0F).OnUpdate([&] {
    // Kills the tween whose callback is running as well as b, which has not been updated yet. The
    // tween created on the next line must escape this call.
    tweens.KillAll();
    created = FloatTo(c, 1.0F, 1.0F);
  });
  FloatTo(b, 1.0F, 1.0F).OnUpdate(Record("b update"));
  Step(0.25F);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(tweens.ActiveCount(), 1);
  EXPECT_TRUE(created.IsActive());
  Step(0.25F);
  // a keeps the 0.25 written just before its callback ran, while c has advanced by the second
  // frame only.
  EXPECT_FLOAT_EQ(a, 0.25F);
  EXPECT_FLOAT_EQ(b, 0.0F);
  EXPECT_FLOAT_EQ(c, 0.25F);
}

TEST_F(ReentrancyTest, CallbackMayReplaceItselfWhileRunning) {
  float x = 0.0F;
  Tween t;
  t = FloatTo(x, 1.0F, 1.0F).OnUpdate([&] {
    events.emplace_back("first");
    // The callback is swapped while its own body is running; the new one is first heard on the
    // second frame, not later in this one.
    t.OnUpdate(Record("second"));
  });
  Step(0.25F, 3);
  EXPECT_EQ(events, (std::vector<std::string>{"first", "second", "second"}));
}

TEST_F(ReentrancyTest, UpdateFromInsideACallbackIsIgnored) {
  float x = 0.0F;
  // If the nested call took effect, x would move on by another 0.5 and the callback would be
  // entered again.
  FloatTo(x, 1.0F, 1.0F).OnUpdate([&] { tweens.Update(0.5F, 0.5F); });
  Step(0.25F);
  EXPECT_FLOAT_EQ(x, 0.25F);
}

TEST_F(ReentrancyTest, ChildCallbackKillingItsSequenceStopsEverything) {
  float a = 0.0F;
  float b = 0.0F;
  Sequence seq;
  seq = tweens.CreateSequence()
            .Append(FloatTo(a, 1.0F, 0.5F).OnComplete([&] { seq.Kill(); }))
            .AppendCallback(Record("callback"))
            .Append(FloatTo(b, 1.0F, 0.5F))
            .OnKill(Record("sequence kill"));
  // The frame is long enough for the whole 1 s timeline, yet playback must stop at 0.5 s, where
  // the child's callback kills the sequence, and leave the rest unplayed.
  Step(2.0F);
  EXPECT_FLOAT_EQ(a, 1.0F);
  EXPECT_FLOAT_EQ(b, 0.0F);
  EXPECT_EQ(events, (std::vector<std::string>{"sequence kill"}));
  EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(ReentrancyTest, CompletingTheSequenceFromItsOwnCallbackPlaysTheRestOnce) {
  float a = 0.0F;
  float b = 0.0F;
  Sequence seq;
  seq = tweens.CreateSequence()
            .AppendCallback([&] {
              events.emplace_back("first callback");
              // Called from the element at time zero while the sequence is being stepped. The rest
              // of the 2 s timeline plays within this 0.25 s frame, and the first callback is not
              // repeated.
              seq.Complete();
            })
            .Append(FloatTo(a, 1.0F, 1.0F))
            .AppendCallback(Record("last callback"))
            .Append(FloatTo(b, 1.0F, 1.0F))
            .OnComplete(Record("complete"));
  Step(0.25F);
  EXPECT_FLOAT_EQ(a, 1.0F);
  EXPECT_FLOAT_EQ(b, 1.0F);
  EXPECT_EQ(events, (std::vector<std::string>{"first callback", "last callback", "complete"}));
  EXPECT_FALSE(seq.IsActive());
}

TEST_F(ReentrancyTest, KillTargetWithCompleteFromAnotherTweensCallback) {
  float x = 0.0F;
  float y = 0.0F;
  FloatTo(y, 2.0F, 1.0F).OnComplete(Record("y complete"));
  FloatTo(x, 1.0F, 0.5F).OnComplete([&] { tweens.KillTarget(&y, true); });
  // The y tween was created first, so this frame has already brought it to 1 when x completes; the
  // kill then takes it to 2 and fires its OnComplete.
  Step(0.5F);
  EXPECT_FLOAT_EQ(y, 2.0F);
  EXPECT_EQ(events, (std::vector<std::string>{"y complete"}));
  EXPECT_EQ(tweens.ActiveCount(), 0);
}

}  // namespace
}  // namespace engine::test

/*
 * A label's displayed number is counted from one value to another in world frames, and these tests
 * step the frames by hand to read the text after each one. UpdateValue starts a count and may take
 * a callback; the count moves with frame time and ends exactly on the target, at which point the
 * callback runs. A new request, Dispose, a hidden label or a destroyed one each end a running
 * count in their own way. All tests share the fixture's world and its one label.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestWorld.h"
#include "engine/ui/Text.h"
#include "game/tools/ScientificNumberAnimator.h"

namespace {

using Mirevo::FloatingPoint::ScientificFloat;
using Mirevo::FloatingPoint::ScientificNumberAnimator;
using quendra::test::TestWorld;

// Steps of a quarter second are exact in binary, so the counted values are too.
constexpr float kQuarter = 0.25F;

class ScientificNumberAnimatorTest : public testing::Test {
 protected:
  // label is bound to a component made inside w, so w must stay declared before it; members are
  // initialised in order of declaration.
  ScientificNumberAnimatorTest() : label(w.Scene().CreateGameObject("Coins").AddComponent<engine::Text>()) {}

  const std::string& Shown() const { return label.GetText(); }

  TestWorld w;
  engine::Text& label;
};

TEST_F(ScientificNumberAnimatorTest, ConstructionShowsTheValueWithTheDefaultFormat) {
  ScientificNumberAnimator animator(label, ScientificFloat(1.25F, 4));
  EXPECT_EQ(Shown(), "12.5k");
  EXPECT_EQ(animator.Behaviour(), &label);
  // Changing the format rewrites the label at once, without a frame or a new value.
  animator.SetFormat([](const ScientificFloat& v) { return v.ToString(); });
  EXPECT_EQ(Shown(), "1.25E+4");
  animator.SetFormat({});
  EXPECT_EQ(Shown(), "12.5k") << "an empty format falls back to the default";
}

struct CountCase {
  const char* name;
  ScientificFloat from;
  ScientificFloat to;
  std::vector<std::string> frames;  // the label after each frame; the last frame completes
};

TEST_F(ScientificNumberAnimatorTest, CountsInEqualStepsOfFrameTimeAndLandsExactlyOnTheTarget) {
  // Each frame is a quarter of the one-second timer, so it covers a quarter of the distance: 0 to
  // 100 moves by 25, and 1000 to 5000 by 1000.
  const CountCase cases[] = {
      {"up", ScientificFloat(0), ScientificFloat(100), {"25", "50", "75", "100"}},
      {"down", ScientificFloat(100), ScientificFloat(0), {"75", "50", "25", "0"}},
      {"into thousands", ScientificFloat(1000), ScientificFloat(5000), {"2k", "3k", "4k", "5k"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScientificNumberAnimator animator(label, c.from);
    int completed = 0;
    animator.UpdateValue(c.to, 1.0F, [&] { ++completed; });
    EXPECT_TRUE(animator.IsUpdating());
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
      // Checked before every frame, the last included, so a callback that runs a frame early is
      // caught.
      EXPECT_EQ(completed, 0) << "frame " << i;
      w.Step(kQuarter);
      EXPECT_EQ(Shown(), c.frames[i]) << "frame " << i;
    }
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(animator.IsUpdating());
    EXPECT_TRUE(animator.GetValue() == c.to);
    // Extra frames after the end must not run the callback again.
    w.Frames(3, kQuarter);
    EXPECT_EQ(completed, 1);
  }
}

TEST_F(ScientificNumberAnimatorTest, ALongFrameOvershootsNothing) {
  ScientificNumberAnimator animator(label, ScientificFloat(0));
  animator.UpdateValue(ScientificFloat(100), 0.5F);
  // Both frames are shorter than the clamp, so 0.6 seconds pass against a timer of 0.5. Carried on
  // in proportion, the count would show 60 and then 120; it has to stop at 100.
  w.Step(0.3F);  // the world clamps frames to a third of a second
  w.Step(0.3F);
  EXPECT_EQ(Shown(), "100");
  EXPECT_TRUE(animator.GetValue() == ScientificFloat(100));
}

TEST_F(ScientificNumberAnimatorTest, ANonPositiveTimerCompletesAtOnceWithoutAFrame) {
  for (const float timer : {0.0F, -1.0F}) {
    SCOPED_TRACE(timer);
    ScientificNumberAnimator animator(label, ScientificFloat(10));
    int completed = 0;
    // No frame is stepped before the checks, so value, text and callback must all be settled when
    // UpdateValue returns.
    animator.UpdateValue(ScientificFloat(42), timer, [&] { ++completed; });
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(Shown(), "42");
    EXPECT_FALSE(animator.IsUpdating());
  }
}

TEST_F(ScientificNumberAnimatorTest, TheSameValueObjectChangesAndReportsTheFinalValue) {
  ScientificNumberAnimator animator(label, ScientificFloat(0));
  // The reference is kept across the update, so the animator must write into this object and not
  // replace it.
  ScientificFloat& value = animator.GetValue();
  int changes = 0;
  value.PropertyChanged().Subscribe([&] { ++changes; });
  animator.UpdateValue(ScientificFloat(3.5F, 3), 0.0F);
  EXPECT_EQ(&animator.GetValue(), &value);
  EXPECT_FLOAT_EQ(value.Prefix(), 3.5F);
  EXPECT_EQ(value.Power(), 3);
  // The two parts change one after the other, so a listener cannot rely on both being new at the
  // first event.
  EXPECT_EQ(changes, 2) << "prefix, then power";
}

// A new request stops the running count; the earlier callback waits for the new end.
TEST_F(ScientificNumberAnimatorTest, ANewRequestRestartsFromTheShownValueAndRunsEveryCallbackAtItsEnd) {
  ScientificNumberAnimator animator(label, ScientificFloat(0));
  std::vector<std::string> done;
  animator.UpdateValue(ScientificFloat(100), 1.0F, [&] { done.push_back("first"); });
  w.Step(kQuarter);
  EXPECT_EQ(Shown(), "25");
  // The new count starts from the 25 on display: 200 remain over two frames, so the label passes
  // 125 on its way to 225.
  animator.UpdateValue(ScientificFloat(225), 0.5F, [&] { done.push_back("second"); });
  w.Step(kQuarter);
  EXPECT_EQ(Shown(), "125");
  EXPECT_TRUE(done.empty());
  w.Step(kQuarter);
  EXPECT_EQ(Shown(), "225");
  EXPECT_EQ(done, (std::vector<std::string>{"first", "second"}));
  // These frames run past the second the first count would have needed, where a leftover would
  // overwrite the label.
  w.Frames(4, kQuarter);
  EXPECT_EQ(Shown(), "225") << "the first count never resumes";
}

TEST_F(ScientificNumberAnimatorTest, DisposeStopsWhereItIsAndRunsThePendingCallbacksOnce) {
  ScientificNumberAnimator animator(label, ScientificFloat(0));
  int completed = 0;
  animator.UpdateValue(ScientificFloat(100), 1.0F, [&] { ++completed; });
  w.Step(kQuarter);
  // Dispose runs the waiting callback itself, before any further frame, and leaves the label at 25
  // instead of jumping to the target. A second call finds nothing left to run.
  animator.Dispose();
  EXPECT_EQ(completed, 1);
  w.Frames(8, kQuarter);
  EXPECT_EQ(Shown(), "25");
  animator.Dispose();
  EXPECT_EQ(completed, 1);
}

TEST_F(ScientificNumberAnimatorTest, AHiddenLabelStopsCountingAndADestroyedOneIsNotWritten) {
  ScientificNumberAnimator animator(label, ScientificFloat(0));
  animator.UpdateValue(ScientificFloat(100), 1.0F);
  w.Step(kQuarter);
  label.GetGameObject().SetActive(false);
  w.Frames(8, kQuarter);
  // Hiding ends the count; it is not paused, and the label keeps 25.
  EXPECT_FALSE(animator.IsUpdating());
  EXPECT_EQ(Shown(), "25");

  w.Scene().Destroy(label.GetGameObject());
  // Once the object is destroyed, label refers to a dead component, so the rest of the test reads
  // the animator and not Shown().
  w.Step();
  EXPECT_EQ(animator.Behaviour(), nullptr);
  int completed = 0;
  animator.UpdateValue(ScientificFloat(7), 1.0F, [&] { ++completed; });
  EXPECT_EQ(completed, 1) << "with no label to wait on, the value jumps";
  EXPECT_TRUE(animator.GetValue() == ScientificFloat(7));
}

}  // namespace

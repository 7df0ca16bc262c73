/*
 * Advances a TestWorld frame by frame and checks how frame length and time scale turn into fixed
 * steps and clock readings, then checks the bounds and seeding of the random generator. A
 * component counts its own FixedUpdate calls, so steps are measured from where game code runs.
 */
#include <gtest/gtest.h>

#include "TestWorld.h"

namespace {

using quendra::test::TestWorld;

struct FixedCounter : engine::Component {
  int fixed = 0;
  float seenDelta = 0.0F;
  void FixedUpdate() override {
    ++fixed;
    // Read inside a fixed step, DeltaTime must be the 0.02 s step, whatever the frame length.
    seenDelta = engine::World::Current().GetTime().DeltaTime();
  }
};

TEST(Time, FixedStepsFollowScaledTimeWithBoundedCatchUp) {
  struct Case {
    float frame;
    float scale;
    int frames;
    int expectedSteps;
  };
  const Case cases[] = {
      {0.02F, 1.0F, 10, 10},   // one step a frame
      {0.01F, 1.0F, 10, 5},    // one step every second frame
      {0.05F, 1.0F, 2, 5},     // 2.5 steps a frame, remainder carried
      {0.02F, 0.0F, 10, 0},    // time scale 0 stops the simulation
      {0.02F, 0.5F, 10, 5},
      {5.0F, 1.0F, 1, 16},     // a 5 s hitch is capped at one third of a second
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frame << " s x" << c.scale);
    // A new world per case keeps carried-over time out of the next case.
    TestWorld w;
    w.Time().SetTimeScale(c.scale);
    auto& counter = w.Scene().CreateGameObject("C").AddComponent<FixedCounter>();
    w.Frames(c.frames, c.frame);
    EXPECT_EQ(counter.fixed, c.expectedSteps);
    // At scale 0 no step runs and seenDelta keeps its initial 0.
    if (counter.fixed > 0) {
      EXPECT_FLOAT_EQ(counter.seenDelta, 0.02F);
    }
  }
}

TEST(Time, ScaledAndRealClocks) {
  TestWorld w;
  w.Time().SetTimeScale(0.0F);
  w.Frames(60);
  EXPECT_FLOAT_EQ(w.Time().TimeSinceStart(), 0.0F);
  EXPECT_NEAR(w.Time().UnscaledTime(), 1.0F, 1e-5F);
  EXPECT_EQ(w.Time().FrameCount(), 60);
  // A negative scale is clamped to 0, so time cannot run backwards.
  w.Time().SetTimeScale(-3.0F);
  EXPECT_FLOAT_EQ(w.Time().TimeScale(), 0.0F);
}

TEST(Random, RangesFollowEngineConventions) {
  engine::Random r(42);
  bool sawMax = false;
  for (int i = 0; i < 2000; ++i) {
    const int v = r.Range(0, 3);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3) << "integer ranges exclude the maximum";
    const float f = r.Range(1.0F, 2.0F);
    ASSERT_GE(f, 1.0F);
    ASSERT_LE(f, 2.0F);
    sawMax |= v == 2;
  }
  EXPECT_TRUE(sawMax);
  // An empty integer range returns its minimum.
  EXPECT_EQ(r.Range(5, 5), 5);
  engine::Random a(7);
  engine::Random b(7);
  EXPECT_EQ(a.Range(0, 1000000), b.Range(0, 1000000));
}

}  // namespace

/*
 * Drives the finish that throws the stacked logs forward, placed beside the level's own finish.
 * Tests load a level first, because AddThrowingFinish hangs its objects under that level's finish
 * and initializes with its player. Reported multipliers collect in throwingCompleted, whose size
 * shows how often the finish completed. One test steps the world through the whole sequence; the
 * other two raise LogEnter by hand and complete directly, with no frames in between.
 */
#include <gtest/gtest.h>

#include "FinishFixture.h"
#include "game/flow/PlayerController.h"

namespace {

using namespace CpiTemplate::Game::Scripts;
using quendra::test::FinishFixture;

class ThrowingFinishTest : public FinishFixture {
 protected:
  /// Adds a throwing variant to the level's finish area and initializes it (the controller never does).
  ThrowingFinishBehaviour& AddThrowingFinish() {
    engine::Scene& scene = f.world.Scene();
    auto& pivot = scene.CreateGameObject("RotatingParent", &Finish().GetTransform());
    auto& point = scene.CreateGameObject("StackPoint", &Finish().GetTransform());
    point.GetTransform().SetPosition(kStart);
    auto& obj = scene.CreateGameObject("ThrowingFinish", &Finish().GetTransform());
    auto& throwing = obj.AddComponent<ThrowingFinishBehaviour>();
    throwing._rotatingParent = &pivot.GetTransform();
    throwing._initialStackPoint = &point.GetTransform();
    throwing.Initialize(&f.Player());
    _token = throwing.FinishSequenceCompleted.Subscribe([this](int m) { throwingCompleted.push_back(m); });
    return throwing;
  }

  std::vector<int> throwingCompleted;

 private:
  engine::EventToken _token;
};

TEST_F(ThrowingFinishTest, FourLogsSlideZeroToFifteenAndCompleteAfterTheLast) {
  LoadLevel(10, 4);
  ThrowingFinishBehaviour& throwing = AddThrowingFinish();
  throwing.StartFinishSequence();
  // Stacking, then the tip-over of 1 s; the slides start when it ends.
  ASSERT_TRUE(f.world.StepUntil([&] { return throwing.LogsInMotion().size() == 4; }, 600));
  const auto logs = Logs();
  ASSERT_EQ(logs.size(), 4U);
  std::vector<glm::vec3> before;
  for (LogBehaviour* log : logs) before.push_back(log->GetTransform().Position());

  int frames = 0;
  // The cap of 600 frames ends the loop if a log never stops; the multiplier check after it then
  // fails instead of the test hanging.
  while (!throwing.LogsInMotion().empty() && frames < 600) {
    ASSERT_TRUE(throwingCompleted.empty()) << "completed with logs still sliding";
    f.world.Step();
    ++frames;
  }
  f.world.Frames(10);
  // No zone was reached by the last log: the finish reports the base multiplier.
  EXPECT_EQ(throwingCompleted, std::vector<int>{1});
  // With four logs, log i slides 5 × (3 - i) units along z: 15, 10, 5 and 0.
  const float slides[] = {15.0F, 10.0F, 5.0F, 0.0F};  // the first log of the stack slides furthest
  for (std::size_t i = 0; i < logs.size(); ++i) {
    SCOPED_TRACE(i);
    const glm::vec3 moved = logs[i]->GetTransform().Position() - before[i];
    EXPECT_NEAR(moved.z, slides[i], 1e-3F);
    EXPECT_NEAR(moved.x, 0.0F, 1e-3F);
    EXPECT_NEAR(moved.y, 0.0F, 1e-3F);
  }
  EXPECT_TRUE(completed.empty()) << "the level's relay listens to the scraping finish only";
}

TEST_F(ThrowingFinishTest, OnlyTheLastLogOfTheStackSetsTheZone) {
  LoadLevel(10, 3);
  ThrowingFinishBehaviour& throwing = AddThrowingFinish();
  const auto logs = Logs();
  // logs[0] is not the last of the three, so its zone must leave CurrentFinishMultiplier null.
  FinishMultiplierBehaviour::LogEnter.Raise(&Zone(1), logs[0]);
  EXPECT_EQ(throwing.CurrentFinishMultiplier, nullptr);
  FinishMultiplierBehaviour::LogEnter.Raise(&Zone(4), logs[2]);
  EXPECT_EQ(throwing.CurrentFinishMultiplier, &Zone(4));
  throwing.CompleteFinishSequence();
  // Zone(4) pays 5, one more than its argument.
  EXPECT_EQ(throwingCompleted, std::vector<int>{5});
}

TEST_F(ThrowingFinishTest, WithoutAZoneForItsLastLogTheFinishPaysTheBaseMultiplier) {
  LoadLevel(10, 3);
  ThrowingFinishBehaviour& throwing = AddThrowingFinish();
  FinishMultiplierBehaviour::LogEnter.Raise(&Zone(6), Logs()[1]);
  throwing.CompleteFinishSequence();
  // The second call must add nothing: the expected list holds a single 1.
  throwing.CompleteFinishSequence();
  EXPECT_EQ(throwingCompleted, std::vector<int>{1}) << "once, with x1";
}

}  // namespace

// Gate columns in play: the stack rides through a column and the block at its
// height counts once for the whole column.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>

#include "RunnerFixture.h"
#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/text/WorldText.h"
#include "game/runner/InteractableBehaviour.h"

namespace {

using namespace CpiTemplate::Game::Scripts;
using quendra::test::RunnerEvents;
using quendra::test::RunnerFixture;
using Json = RunnerFixture::Json;

class GateTest : public testing::Test, protected RunnerFixture {
 protected:
  /// A flat level with one column 40 units down the path; blocks from the bottom up, starting at base
  /// (the leading log rides 2 units above the path, 1.8 units thick).
  static Json WithGate(Json blocks, float base = -1.0F) {
    Json json = StraightLevel(0.0F);
    json["gates"] = Json::array({Json{{"path", 0}, {"distance", 40.0F}, {"base", base}, {"blocks", std::move(blocks)}}});
    return json;
  }
  static Json Block(const char* kind, int value, float height = 6.0F) {
    return Json{{"kind", kind}, {"value", value}, {"height", height}};
  }
  InteractableParentBehaviour& Group() {
    return Need<InteractableParentBehaviour>(
        level->GetGameObject().GetComponentInChildren<InteractableParentBehaviour>(true));
  }
  /// The column's blocks, bottom first (the list is taken before any block is destroyed).
  std::vector<InteractableBehaviour*> Blocks() {
    auto blocks = level->GetGameObject().GetComponentsInChildren<InteractableBehaviour>(true);
    std::sort(blocks.begin(), blocks.end(), [](auto* a, auto* b) {
      return a->GetTransform().LocalPosition().y < b->GetTransform().LocalPosition().y;
    });
    return blocks;
  }
  /// Rides until the leading log is well past the column.
  void RidePastTheGate() {
    ASSERT_TRUE(world.StepUntil([] { return Leader().GetTransform().Position().z > 50.0F; }, 300));
  }
};

TEST_F(GateTest, BlocksAreLabelledByKindAndValue) {
  ASSERT_NE(Load(WithGate(Json::array({Block("adder", 12), Block("subtracter", 7), Block("multiplier", 2),
                                       Block("divider", 2)}))),
            nullptr)
      << error;
  std::vector<std::string> labels;
  for (InteractableBehaviour* block : Blocks()) labels.push_back(block->_text->GetText());
  EXPECT_EQ(labels, (std::vector<std::string>{"+12", "-7", "X2", "/2"}));
}

TEST_F(GateTest, TouchingTwoBlocksOfAColumnInOnePassChangesTheStackOnce) {
  // Two thin adders that the leading log overlaps in the same physics step.
  ASSERT_TRUE(LoadAndRun(WithGate(Json::array({Block("adder", 12, 1.5F), Block("adder", 20, 1.5F)}), 0.0F))) << error;
  const auto found = Blocks();
  const std::vector<engine::Weak<InteractableBehaviour>> blocks(found.begin(), found.end());
  RunnerEvents events;
  RidePastTheGate();
  const int added = events.Count("LogAdded");
  EXPECT_TRUE(added == 12 || added == 20) << added << " logs added";
  EXPECT_EQ(static_cast<int>(Stack().ActiveLogs().size()), 1 + added);
  // The adder that acted is gone; the other one is left, used up.
  int left = 0;
  for (const auto& block : blocks) {
    if (InteractableBehaviour* b = block.Get()) {
      ++left;
      EXPECT_TRUE(b->IsDisabled());
    }
  }
  EXPECT_EQ(left, 1);
}

TEST_F(GateTest, ASubtracterLargerThanTheStackEndsTheRunBeforeItsPuff) {
  Data().SetLogUpgradeLevel(5);
  ASSERT_TRUE(LoadAndRun(WithGate(Json::array({Block("subtracter", 8)})))) << error;
  engine::ParticleSystem* puff = Group()._puffParticle;
  ASSERT_NE(puff, nullptr);
  RunnerEvents events;
  std::optional<bool> puffPlayingAtFailure;
  auto probe = StackController::OnLogsEmptied.Subscribe([&] { puffPlayingAtFailure = puff->IsPlaying(); });
  ASSERT_TRUE(world.StepUntil([&] { return events.Count("Failed") > 0; }, 300));
  StackController::OnLogsEmptied.Unsubscribe(probe);

  EXPECT_EQ(events.Only({"LogRemoved", "OnLogsEmptied"}),
            (std::vector<std::string>{"LogRemoved 4", "LogRemoved 3", "LogRemoved 2", "LogRemoved 1", "OnLogsEmptied"}));
  EXPECT_EQ(events.Count("Failed"), 1);
  ASSERT_TRUE(puffPlayingAtFailure.has_value());
  EXPECT_FALSE(*puffPlayingAtFailure);
  EXPECT_TRUE(puff->IsPlaying()) << "the puff follows the removal";
}

// A multiplier grows the stack by its factor and a divider shrinks it, rounding up, so it never takes the
// last log; either uses up its column.
TEST_F(GateTest, AMultiplierOrDividerScalesTheStackAndUsesUpItsColumn) {
  struct Case {
    const char* kind;
    int value;
    int logsBefore;
    int logsAfter;
  };
  for (const Case& c : {Case{"multiplier", 2, 1, 2}, Case{"multiplier", 3, 5, 15}, Case{"divider", 2, 5, 3},
                        Case{"divider", 2, 1, 1}}) {
    SCOPED_TRACE(fmt::format("{} {} of {}", c.kind, c.value, c.logsBefore));
    // The block at the riding height, an adder above it that the stack never reaches.
    ASSERT_TRUE(LoadAndRun(WithGate(Json::array({Block(c.kind, c.value), Block("adder", 10)})))) << error;
    if (c.logsBefore > 1) Stack().AddLog(c.logsBefore - 1);
    world.Step();
    ASSERT_EQ(Stack().ActiveLogs().size(), static_cast<std::size_t>(c.logsBefore));
    RunnerEvents events;
    RidePastTheGate();
    EXPECT_EQ(Stack().ActiveLogs().size(), static_cast<std::size_t>(c.logsAfter));
    EXPECT_EQ(events.Count("Failed"), 0);
    // The block passed is gone, like an adder; the one above it is used up.
    const auto left = Blocks();
    ASSERT_EQ(left.size(), 1U);
    EXPECT_TRUE(left[0]->IsDisabled());
    world.Scene().Destroy(level->GetGameObject());
    world.Step();
  }
}

}  // namespace

// The gate-group edits on /gates/G/blocks.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Authoring.h"

namespace levelgen {
namespace {

// Group 0 holds one adder and group 1 holds one block of each of four kinds. Each call parses a
// new copy, so a test can edit one group and compare the other with a fresh Gates() to show that
// it stayed as it was.
Template Gates() {
  return Template::parse(R"({"gates": [
    {"path": 0, "distance": 10, "blocks": [{"kind": "adder", "value": 3}]},
    {"path": 0, "distance": 90, "blocks": [
      {"kind": "multiplier", "value": 2}, {"kind": "subtracter", "value": 1},
      {"kind": "divider", "value": 4}, {"kind": "adder", "value": 1}]}
  ]})");
}

// Accepts adders of 10 to 24 and subtracters of 5 to 9, ends included, and fails on other kinds.
// The ASSERT returns from this helper alone, so the caller's loop goes on.
void ExpectInRange(const Template& block) {
  const std::string kind = block["kind"].get<std::string>();
  const int value = block["value"].get<int>();
  if (kind == "adder") {
    EXPECT_GE(value, 10);
    EXPECT_LE(value, 24);
  } else {
    ASSERT_EQ(kind, "subtracter");
    EXPECT_GE(value, 5);
    EXPECT_LE(value, 9);
  }
}

TEST(GateEditTest, AddRemoveAndResetWorkOnTheTopOfOneGroup) {
  Template level = Gates();
  AddGateBlock(level, 0, BlockKind::Subtracter, 7);
  AddGateBlock(level, 0, BlockKind::Adder, 12);
  EXPECT_EQ(level["gates"][0]["blocks"], Template::parse(R"([{"kind": "adder", "value": 3},
      {"kind": "subtracter", "value": 7}, {"kind": "adder", "value": 12}])"));
  // Each removal takes the last block: the adder of 12 goes first, then the subtracter of 7, which
  // leaves the original adder of 3.
  RemoveGateBlock(level, 0);
  RemoveGateBlock(level, 0);
  EXPECT_EQ(level["gates"][0]["blocks"], Gates()["gates"][0]["blocks"]);
  ResetGate(level, 0);
  EXPECT_EQ(level["gates"][0]["blocks"], Template::array());
  EXPECT_EQ(level["gates"][1], Gates()["gates"][1]);
  // ResetGate left the group empty, and removing from an empty group throws instead of doing
  // nothing.
  EXPECT_THROW(RemoveGateBlock(level, 0), TemplateError);
  // A group without a blocks array gets one.
  Template bare = Template::parse(R"({"gates": [{"path": 0, "distance": 4}]})");
  AddGateBlock(bare, 0, BlockKind::Adder, 1);
  EXPECT_EQ(bare["gates"][0]["blocks"].size(), 1U);
}

TEST(GateEditTest, RandomGroupsAreRepeatablePerSeedAndWithinRange) {
  std::set<std::string> kinds;
  std::set<std::string> groups;
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    Template a = Gates();
    Template b = Gates();
    RandomGate(a, 1, 6, seed);
    RandomGate(b, 1, 6, seed);
    const Template& blocks = a["gates"][1]["blocks"];
    EXPECT_EQ(blocks, b["gates"][1]["blocks"]);
    ASSERT_EQ(blocks.size(), 6U);
    for (const Template& block : blocks) {
      EXPECT_EQ(block.size(), 2U);  // kind and value; the default height
      ExpectInRange(block);
      kinds.insert(block["kind"].get<std::string>());
    }
    groups.insert(blocks.dump());
    EXPECT_EQ(a["gates"][0], Gates()["gates"][0]);
  }
  EXPECT_EQ(kinds.size(), 2U);
  // No two of the twenty seeds may give the same blocks, so a change to how values are drawn can
  // break this line even if the ranges still hold.
  EXPECT_EQ(groups.size(), 20U);
  Template level = Gates();
  for (int bad : {0, -1, MaxRandomGateBlocks + 1}) EXPECT_THROW(RandomGate(level, 0, bad, 1), ArgumentError);
}

TEST(GateEditTest, RerollKeepsMultipliersAndDividersAndIsRepeatable) {
  Template a = Gates();
  Template b = Gates();
  // The subtracter and the adder in group 1 both start at 1, which lies outside their ranges, so
  // the range checks below pass only if both values were drawn again.
  RerollGate(a, 1, 99);
  RerollGate(b, 1, 99);
  EXPECT_EQ(a, b);
  const Template& blocks = a["gates"][1]["blocks"];
  ASSERT_EQ(blocks.size(), 4U);
  EXPECT_EQ(blocks[0], Gates()["gates"][1]["blocks"][0]);
  EXPECT_EQ(blocks[2], Gates()["gates"][1]["blocks"][2]);
  EXPECT_EQ(blocks[1]["kind"], "subtracter");
  EXPECT_EQ(blocks[3]["kind"], "adder");
  ExpectInRange(blocks[1]);
  ExpectInRange(blocks[3]);
  EXPECT_EQ(a["gates"][0], Gates()["gates"][0]);
}

TEST(GateEditTest, BadGroupsAreNamedByPointer) {
  struct Case {
    const char* json;
    std::size_t gate;
    const char* pointer;
  };
  // A missing gates member is reported as the missing group, /gates/0, whereas one of the wrong
  // type is reported as /gates itself.
  const std::vector<Case> cases = {
      {R"({})", 0, "/gates/0"},
      {R"({"gates": {}})", 0, "/gates"},
      {R"({"gates": [{"blocks": []}]})", 1, "/gates/1"},
      {R"({"gates": [3]})", 0, "/gates/0"},
      {R"({"gates": [{"blocks": 5}]})", 0, "/gates/0/blocks"},
      {R"({"gates": [{"blocks": [{"kind": "adder", "value": 1}, {"kind": "doubler", "value": 2}]}]})", 0,
       "/gates/0/blocks/1/kind"},
      {R"({"gates": [{"blocks": [{"value": 2}]}]})", 0, "/gates/0/blocks/0/kind"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.json);
    Template level = Template::parse(test.json);
    try {
      RerollGate(level, test.gate, 1);
      ADD_FAILURE() << "no error";
    } catch (const TemplateError& e) {
      EXPECT_EQ(e.pointer, test.pointer);
    }
  }
}

}  // namespace
}  // namespace levelgen

// Shipped levels, loaded from assets/Levels as the game loads it: two of them (the first, straight one and
// a bending one with a booster side path and a booster to land on) are played to their finish by a skilled
// and a first-time bot, the skilled run earning the higher multiplier and riding every booster. For every level, the file is what
// the generator writes for its plan, the booster side paths leave room for the main track below them, and
// no two levels meet their features in the same order. `levelgen check` (and its soak test) plays every
// level with all four bots and judges it by the full rules.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <fstream>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "RunnerFixture.h"
#include "engine/spline/Spline.h"
#include "game/level/LevelBot.h"
#include "game/level/LevelGenerator.h"
#include "game/level/LevelTemplate.h"
#include "game/flow/PlayerController.h"
#include "game/runner/BoosterBehaviour.h"
#include "game/runner/PathFollowMovementBehaviour.h"
#include "game/runner/StackController.h"
#include "game/runner/TrackLane.h"

namespace {

using namespace CpiTemplate::Game::Scripts;

std::vector<std::string> ShippedNames() {
  std::vector<std::string> names;
  for (const LevelPlan& plan : LevelGenerator::ShippedLevels()) names.push_back(plan.Name);
  return names;
}

/// One run of a shipped level in a fresh headless game, by a player past the first level and the dive hint.
BotResult PlayShipped(const std::string& name, BotStyle style) {
  quendra::test::RunnerFixture f;
  f.Data().SetFirstLevelCompleted(true);
  f.Data().SetDiveTutorialShown(true);
  auto built = LevelTemplate::Instantiate("Levels/Level_" + name, f.world.Scene());
  if (!built) {
    BotResult failed;
    failed.Reason = built.ErrorMessage();
    return failed;
  }
  auto* level = built.Value()->GetComponent<QuendraLevelBehaviour>();
  level->Initialize(nullptr);
  return LevelBot::Play(f.world.World(), *level, style, 120.0F);
}

std::string Describe(const char* who, const BotResult& r) {
  std::string text = fmt::format("{}: finished {} x{} zone {} in {:.1f} s, {} logs; {}\n", who, r.Finished,
                                 r.Multiplier, r.Zone, r.Seconds, r.LogsAtEnd, r.Reason);
  // The last events tell where the run went wrong.
  const std::size_t from = r.Events.size() > 12 ? r.Events.size() - 12 : 0;
  for (std::size_t i = from; i < r.Events.size(); ++i) text += "  " + r.Events[i] + "\n";
  return text;
}

LevelPlan ShippedPlan(const std::string& name) {
  for (const LevelPlan& plan : LevelGenerator::ShippedLevels()) {
    if (plan.Name == name) return plan;
  }
  ADD_FAILURE() << "no shipped level " << name;
  return {};
}

engine::Spline PathSpline(const nlohmann::ordered_json& path) {
  std::vector<glm::vec3> points;
  for (const auto& p : path["points"]) points.emplace_back(p[0].get<float>(), p[1].get<float>(), p[2].get<float>());
  return engine::Spline(points);
}

/// Height of a track that runs along +z where it passes a z, if it does.
std::optional<float> HeightAt(const engine::Spline& track, float z) {
  auto at = [&](float d) { return track.PositionByDistance(d, engine::SplineSpace::Local); };
  float lo = 0.0F;
  float hi = track.Length();
  if (z < at(lo).z || z > at(hi).z) return std::nullopt;
  for (int i = 0; i < 40; ++i) {
    const float mid = 0.5F * (lo + hi);
    (at(mid).z < z ? lo : hi) = mid;
  }
  return at(lo).y;
}

class ShippedLevel : public ::testing::TestWithParam<std::string> {};
class PlayedLevel : public ::testing::TestWithParam<std::string> {};

TEST_P(PlayedLevel, FastAndSlowRunsFinishAndTheFastOneEarnsMore) {
  const BotResult fast = PlayShipped(GetParam(), LevelBot::FastStyle);
  const BotResult slow = PlayShipped(GetParam(), LevelBot::SlowStyle);
  const LevelVerdict verdict = LevelBot::Judge(fast, slow);
  EXPECT_TRUE(verdict.Ok) << "Level_" << GetParam() << ": " << verdict.Reason << "\n"
                          << Describe(BotStyleName(LevelBot::FastStyle), fast)
                          << Describe(BotStyleName(LevelBot::SlowStyle), slow);
  const LevelPlan plan = ShippedPlan(GetParam());
  const auto landing = std::count_if(plan.Sections.begin(), plan.Sections.end(),
                                     [](const TrackSection& s) { return s.Kind == "booster"; });
  EXPECT_EQ(fast.BoostersRidden, static_cast<int>(plan.Boosters.size()) + static_cast<int>(landing))
      << "the skilled run should ride every booster side path and every booster it must land on to its end\n"
      << Describe(BotStyleName(LevelBot::FastStyle), fast);
}

// A rider on the main track passes under a booster side path without touching it (its jump points reach 13
// above the track), and no gate column stands under one.
TEST_P(ShippedLevel, BoosterSidePathsLeaveRoomForTheMainTrack) {
  const auto level = LevelGenerator::Generate(ShippedPlan(GetParam()));
  std::vector<engine::Spline> all;
  std::vector<engine::Spline> main;
  std::vector<std::pair<float, float>> boosters;  // z spans
  for (const auto& path : level["paths"]) {
    all.push_back(PathSpline(path));
    if (path["kind"] == "path") main.push_back(all.back());
  }
  for (const auto& path : level["paths"]) {
    if (path["kind"] != "booster") continue;
    const engine::Spline booster = PathSpline(path);
    boosters.emplace_back(booster.PositionByDistance(0.0F, engine::SplineSpace::Local).z,
                          booster.PositionByDistance(booster.Length(), engine::SplineSpace::Local).z);
    for (float d = 0.0F; d <= booster.Length(); d += 2.0F) {
      const glm::vec3 above = booster.PositionByDistance(d, engine::SplineSpace::Local);
      for (const engine::Spline& track : main) {
        const auto below = HeightAt(track, above.z);
        if (!below) continue;
        EXPECT_GT(above.y - *below, 14.0F) << "Level_" << GetParam() << ": a booster at z " << above.z;
      }
    }
  }
  for (const auto& gate : level["gates"]) {
    const engine::Spline& track = all.at(gate["path"].get<std::size_t>());
    const float z = track.PositionByDistance(gate["distance"].get<float>(), engine::SplineSpace::Local).z;
    for (const auto& [from, to] : boosters) {
      EXPECT_FALSE(z > from - 10.0F && z < to + 10.0F) << "Level_" << GetParam() << ": a gate at z " << z
                                                        << " under a booster";
    }
  }
}

TEST_P(ShippedLevel, FileIsWhatTheGeneratorWrites) {
  const auto plans = LevelGenerator::ShippedLevels();
  const auto plan = std::find_if(plans.begin(), plans.end(), [](const LevelPlan& p) { return p.Name == GetParam(); });
  ASSERT_NE(plan, plans.end());
  const auto file = LevelTemplate::ResourceFile("Levels/Level_" + GetParam());
  std::ifstream in(file);
  ASSERT_TRUE(in) << "cannot read " << file;
  const auto written = nlohmann::ordered_json::parse(in, nullptr, false);
  ASSERT_FALSE(written.is_discarded()) << file << " is not valid JSON";
  EXPECT_EQ(written, LevelGenerator::Generate(*plan))
      << file << " differs from the generator's output; run `levelgen generate` and commit the result";
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevel, ::testing::ValuesIn(ShippedNames()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return "Level_" + p.param; });
INSTANTIATE_TEST_SUITE_P(Levels, PlayedLevel, ::testing::Values(std::string("01"), std::string("12")),
                         [](const ::testing::TestParamInfo<std::string>& p) { return "Level_" + p.param; });

/// A short level whose glide gap leads onto a booster on the main line, bending twice.
LevelPlan LandingBoosterPlan() {
  LevelPlan plan;
  plan.Name = "landing";
  TrackSection hills;
  hills.Crests = 2;
  hills.HalfWave = 150.0F;
  hills.Upper = 40.0F;
  hills.GapAfter = 120.0F;
  TrackSection booster;
  booster.Kind = "booster";
  booster.Crests = 0;
  booster.Catch = 4.0F;
  booster.GapAfter = 80.0F;
  booster.DropAfter = 30.0F;
  TrackSection last = hills;
  last.GapAfter = 0.0F;
  plan.Sections = {hills, booster, last};
  plan.Bend = 60.0F;
  plan.BendWaves = 2;
  return plan;
}

// From the last jump point before the gap: a full-speed flight, unheld, comes down on the booster and rides
// it to its end. Held down from the launch, or launched slowly, it comes down short, in the gap before it. A
// stack that came down on the lip after the crest gets the forced launch at the section's end, which flies
// over the booster: it comes down long, in the gap after it. Either way the run fails.
TEST(LandingBooster, AFullSpeedFlightLandsOnItAndOneShortOrLongOfItFails) {
  const auto level = LevelGenerator::Generate(LandingBoosterPlan());
  ASSERT_EQ(level["paths"][1]["kind"], "booster");
  const engine::Spline booster = PathSpline(level["paths"][1]);
  const glm::vec3 boosterStart = booster.PositionByDistance(0.0F, engine::SplineSpace::Local);
  const glm::vec3 boosterEnd = booster.PositionByDistance(booster.Length(), engine::SplineSpace::Local);
  const float lipEnd = PathSpline(level["paths"][0]).Length();
  // The last crest's jump point of the first section: the one before its low, forced launch at the end.
  float jump = 0.0F;
  for (const auto& j : level["jumpPoints"]) {
    if (j.contains("path") && j["path"] == 0 && !j.contains("force")) jump = j["distance"].get<float>();
  }
  ASSERT_GT(jump, 0.0F);
  enum class Outcome { Lands, Short, Long };
  struct Case {
    const char* name;
    float from;   // where the stack rides on the first section, and how fast (a climb costs 0.5 a step;
    float speed;  // a launch leaves at 150 at most)
    bool hold;
    Outcome outcome;
  };
  const Case cases[] = {
      {"full speed", jump - 40.0F, 180.0F, false, Outcome::Lands},
      {"full speed, held", jump - 40.0F, 180.0F, true, Outcome::Short},
      {"launched at about 115", jump - 40.0F, 122.0F, false, Outcome::Short},
      {"on the lip", lipEnd - 40.0F, 180.0F, false, Outcome::Long},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    quendra::test::RunnerFixture f;
    f.Data().SetDiveTutorialShown(true);
    ASSERT_TRUE(f.LoadAndRun(level)) << f.error;
    int entered = 0;
    int exited = 0;
    bool failed = false;
    auto enter = BoosterBehaviour::BoosterEnter.Subscribe([&] { ++entered; });
    auto exit = BoosterBehaviour::BoosterExit.Subscribe([&] { ++exited; });
    auto fail = PlayerController::Failed.Subscribe([&] { failed = true; });
    auto& mover = quendra::test::RunnerFixture::Need<PathFollowMovementBehaviour>(f.Stack().Mover);
    f.Leader().GetTransform().SetPosition(mover.Path()->GetPositionByDistance(c.from) +
                                          mover.Path()->GetLookRotation(c.from) * glm::vec3(0.0F, 2.0F, 0.0F));
    mover.UpdateDistance();
    mover.SetMovementSpeed(c.speed);
    if (c.hold) f.Press();
    // How high the leading log passes the booster's start and its end, if it gets there.
    std::optional<float> atStart;
    std::optional<float> atEnd;
    f.world.StepUntil(
        [&] {
          const glm::vec3 p = f.Leader().GetTransform().Position();
          if (!atStart && p.z >= boosterStart.z) atStart = p.y;
          if (!atEnd && p.z >= boosterEnd.z) atEnd = p.y;
          return exited > 0 || failed;
        },
        600, 0.02F);
    if (c.hold) f.Release();
    EXPECT_EQ(entered > 0, c.outcome == Outcome::Lands);
    EXPECT_EQ(exited > 0, c.outcome == Outcome::Lands) << "the booster is ridden to its end";
    EXPECT_EQ(failed, c.outcome != Outcome::Lands);
    if (c.outcome == Outcome::Short) {
      EXPECT_TRUE(!atStart || *atStart < boosterStart.y) << "passes under the booster's start at height " << *atStart;
    } else if (c.outcome == Outcome::Long) {
      ASSERT_TRUE(atEnd.has_value());
      EXPECT_GT(*atEnd, boosterEnd.y + 4.0F) << "passes over the booster's end";
    }
    BoosterBehaviour::BoosterEnter.Unsubscribe(enter);
    BoosterBehaviour::BoosterExit.Unsubscribe(exit);
    PlayerController::Failed.Unsubscribe(fail);
  }
}

// A flight follows the lane across, and the lane follows a booster on the main line where it bends (no main
// track runs under it), not the straight line from the track before it to the one after.
TEST(LandingBooster, TheLaneFollowsABoosterOnTheMainLine) {
  const auto level = LevelGenerator::Generate(LandingBoosterPlan());
  quendra::test::RunnerFixture f;
  ASSERT_NE(f.Load(level.dump()), nullptr) << f.error;
  const TrackLane* lane = f.Stack()._lane;
  ASSERT_NE(lane, nullptr);
  const engine::Spline before = PathSpline(level["paths"][0]);
  const engine::Spline booster = PathSpline(level["paths"][1]);
  const engine::Spline after = PathSpline(level["paths"][2]);
  const glm::vec3 a = before.PositionByDistance(before.Length(), engine::SplineSpace::Local);
  const glm::vec3 b = after.PositionByDistance(0.0F, engine::SplineSpace::Local);
  for (const float share : {0.25F, 0.5F, 0.75F}) {
    const glm::vec3 on = booster.PositionByDistance(booster.Length() * share, engine::SplineSpace::Local);
    const float chord = glm::mix(a.x, b.x, (on.z - a.z) / (b.z - a.z));
    ASSERT_GT(std::fabs(on.x - chord), 1.0F) << "the plan should bend over the booster";
    EXPECT_NEAR(lane->XAt(on.z), on.x, 0.2F) << "z " << on.z;
  }
}

TEST(ShippedLevels, ThirtyOrMoreWithNoTwoSharingTheirSequenceOfFeatures) {
  const auto plans = LevelGenerator::ShippedLevels();
  EXPECT_GE(plans.size(), 30U);
  std::map<std::vector<std::string>, std::string> seen;
  for (const LevelPlan& plan : plans) {
    const auto features = LevelGenerator::Features(plan);
    const auto [it, fresh] = seen.emplace(features, plan.Name);
    EXPECT_TRUE(fresh) << "Level_" << plan.Name << " meets its features in the same order as Level_" << it->second;
  }
  // Later levels need every kind of feature somewhere.
  std::set<std::string> kinds;
  for (const LevelPlan& plan : plans) {
    for (const std::string& f : LevelGenerator::Features(plan)) kinds.insert(f.rfind("bend", 0) == 0 ? "bend" : f);
  }
  for (const char* kind : {"bend", "gap", "glide-gap", "booster", "land-booster", "multiplier", "divider", "low-adder",
                           "fly-over", "wall", "adders"}) {
    EXPECT_TRUE(kinds.count(kind) == 1) << "no level has a " << kind;
  }
}

}  // namespace

// The track edits: organise, set-y, set-z, extend, head-removed, set-jump-points and create-stack.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "Authoring.h"
#include "engine/spline/Spline.h"

namespace levelgen {
namespace {

using Points = std::vector<Point>;

Template Path(const Points& points) {
  Template list = Template::array();
  for (const Point& p : points) list.push_back(Template::array({p.x, p.y, p.z}));
  return Template{{"kind", "path"}, {"points", list}};
}

Template Level(const std::vector<Points>& paths) {
  Template level{{"format", 1}, {"paths", Template::array()}};
  for (const Points& p : paths) level["paths"].push_back(Path(p));
  return level;
}

// The inverse of Path: it reads each coordinate back as a double, so that a test can compare whole
// lists of Point.
Points PointsOf(const Template& level, std::size_t path) {
  Points points;
  for (const Template& p : level["paths"][path]["points"]) {
    points.push_back({p[0].get<double>(), p[1].get<double>(), p[2].get<double>()});
  }
  return points;
}

// The search resumes one character after each hit, so overlapping matches would be counted as
// well.
std::size_t Count(const std::string& text, const std::string& word) {
  std::size_t n = 0;
  for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

TEST(OrganiseTest, PadsShortPathsWithTheirFirstPointThenLaysOutTheZigzag) {
  struct Case {
    int count;
    std::vector<std::size_t> sizes;  // of each path before
    std::vector<std::size_t> after;
    std::size_t notEnough;
  };
  // Only paths shorter than the count are padded, and each of them logs NotEnough once. With a
  // count of 4, the path of 2 grows to 4 while the path of 6 keeps its length. A count of 0 pads
  // nothing but still lays out the points.
  const std::vector<Case> cases = {
      {4, {2, 6}, {4, 6}, 1},
      {3, {3, 3}, {3, 3}, 0},
      {5, {1, 2}, {5, 5}, 2},
      {0, {2}, {2}, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.count);
    std::vector<Points> paths;
    for (std::size_t size : test.sizes) paths.push_back(Points(size, Point{7.0, 9.0, 11.0}));
    Template level = Level(paths);
    std::ostringstream log;
    Organise(level, 10.0, 30.0, -2.0, test.count, log);
    EXPECT_EQ(Count(log.str(), "NotEnough"), test.notEnough);
    for (std::size_t i = 0; i < test.after.size(); ++i) {
      const Points points = PointsOf(level, i);
      ASSERT_EQ(points.size(), test.after[i]);
      for (std::size_t j = 0; j < points.size(); ++j) {
        // Every point, old or added, ends up on the zigzag: x is 0, y is -2 at even indices and 30
        // at odd ones, and z is 10 per index. Point 3, for example, becomes (0, 30, 30).
        EXPECT_EQ(points[j], (Point{0.0, j % 2 == 1 ? 30.0 : -2.0, 10.0 * static_cast<double>(j)})) << i << "/" << j;
      }
    }
  }
}

TEST(OrganiseTest, NegativeCountChangesNothing) {
  Template level = Level({{{1, 2, 3}}, {{4, 5, 6}, {7, 8, 9}}});
  const Template before = level;
  std::ostringstream log;
  // A negative count stops the whole edit, layout and log included, unlike a count of 0.
  Organise(level, 10.0, 30.0, 0.0, -1, log);
  EXPECT_EQ(level, before);
  EXPECT_EQ(log.str(), "");
}

TEST(SetHeightAndSpacingTest, SetYPicksOddOrEvenPointsAndSetZRespacesEveryPath) {
  const Points start = {{1, 10, 5}, {2, 20, 15}, {3, 30, 25}, {4, 40, 35}};
  struct Case {
    bool fromUpper;
    std::vector<double> ys;
  };
  // With fromUpper set, the points at odd indices get the new height; otherwise those at even
  // indices do, counting from 0.
  for (const Case& test : {Case{true, {10, 99, 30, 99}}, Case{false, {99, 20, 99, 40}}}) {
    SCOPED_TRACE(test.fromUpper);
    Template level = Level({start, start});
    SetY(level, 99.0, test.fromUpper);
    for (std::size_t path = 0; path < 2; ++path) {
      const Points points = PointsOf(level, path);
      for (std::size_t j = 0; j < points.size(); ++j) {
        const bool changed = test.ys[j] == 99.0;
        // A point that gets the new height also has its x set to 0, while its z stays. The other
        // points keep all three coordinates.
        EXPECT_EQ(points[j], (Point{changed ? 0.0 : start[j].x, test.ys[j], start[j].z}));
      }
    }
  }
  Template level = Level({start, {{5, 1, 100}, {6, 2, 50}}});
  SetZ(level, 12.5);
  // The new z is the index times 12.5, whatever z was before, so point 3 lands on 37.5. Heights
  // stay and x becomes 0.
  EXPECT_EQ(PointsOf(level, 0), (Points{{0, 10, 0}, {0, 20, 12.5}, {0, 30, 25}, {0, 40, 37.5}}));
  // This path ran backwards, from z 100 to 50, and still comes out as 0 and 12.5.
  EXPECT_EQ(PointsOf(level, 1), (Points{{0, 1, 0}, {0, 2, 12.5}}));
}

TEST(ExtendTest, PlacesTheTwoPointsThenStepsTheRestOnlyOnTheFirstPath) {
  // Step 10 (z1 - z0); heights 0, 5, 0, 5, ...
  const Points start = {{0, 0, 0}, {0, 5, 10}, {0, 0, 20}, {0, 5, 30}, {0, 0, 40}, {0, 5, 50}};
  struct Case {
    std::size_t index;
    Points expected;
  };
  const std::vector<Case> cases = {
      // Points 2 (even: height 7) and 3 go 100 beyond the one before, then 4 and 5 one step each.
      {2, {{0, 0, 0}, {0, 5, 10}, {0, 7, 110}, {0, 5, 210}, {0, 0, 220}, {0, 5, 230}}},
      // Point 3 keeps its height, 4 (even) gets 7; 5 is the only one stepped.
      {3, {{0, 0, 0}, {0, 5, 10}, {0, 0, 20}, {0, 5, 120}, {0, 7, 220}, {0, 5, 230}}},
      // The last pair: nothing follows.
      {4, {{0, 0, 0}, {0, 5, 10}, {0, 0, 20}, {0, 5, 30}, {0, 7, 130}, {0, 5, 230}}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.index);
    Template level = Level({start, start});
    std::ostringstream log;
    Extend(level, test.index, 100.0, 7.0, log);
    EXPECT_EQ(PointsOf(level, 0), test.expected);
    EXPECT_EQ(PointsOf(level, 1), start);
    // One "Carpma" line and one "Zpos" line are expected for each of the two placed points, and
    // one "CpIndex" line for each stepped point after them. For index 2 of six points that is 6 -
    // 2 - 2 = 2.
    EXPECT_EQ(Count(log.str(), "Carpma 100\n"), 2U);
    EXPECT_EQ(Count(log.str(), "Actual Index " + std::to_string(test.index) + "\n"), 1U);
    EXPECT_EQ(Count(log.str(), "Zpos "), 2U);
    EXPECT_EQ(Count(log.str(), "CpIndex "), start.size() - test.index - 2);
  }
  // Index 0 has no point before it to measure from, index 5 is the last point and has no partner
  // after it, and 40 is past the end.
  for (std::size_t bad : {std::size_t{0}, std::size_t{5}, std::size_t{40}}) {
    Template level = Level({start});
    std::ostringstream log;
    EXPECT_THROW(Extend(level, bad, 1.0, 1.0, log), ArgumentError) << bad;
  }
}

TEST(RemoveHeadTest, MovesTheFirstPathBackByOneStep) {
  Template level = Level({{{3, 1, 40}, {0, 2, 65}, {0, 3, 90}}, {{0, 0, 0}, {0, 0, 1}}});
  RemoveHead(level);
  // No point is deleted. The points are 25 apart in z, and each moves back by that much: 40, 65
  // and 90 become 15, 40 and 65. The first point's x of 3 becomes 0, and heights stay.
  EXPECT_EQ(PointsOf(level, 0), (Points{{0, 1, 15}, {0, 2, 40}, {0, 3, 65}}));
  EXPECT_EQ(PointsOf(level, 1), (Points{{0, 0, 0}, {0, 0, 1}}));
}

TEST(PathChecksTest, EveryPathEditNamesTheBadValue) {
  struct Case {
    const char* json;
    const char* pointer;
  };
  // An empty paths or points array is as bad as a missing one. The fifth case has its fault in the
  // second path, so even RemoveHead, which moves only the first path, must check all of them.
  const std::vector<Case> cases = {
      {R"({"format": 1})", "/paths"},
      {R"({"paths": {}})", "/paths"},
      {R"({"paths": []})", "/paths"},
      {R"({"paths": [{"kind": "path"}]})", "/paths/0/points"},
      {R"({"paths": [{"points": [[0, 0, 0]]}, {"points": []}]})", "/paths/1/points"},
      {R"({"paths": [{"points": [[0, 0]]}]})", "/paths/0/points/0"},
      {R"({"paths": [{"points": [[0, 0, 1], [0, "a", 2]]}]})", "/paths/0/points/1/1"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.json);
    const Template original = Template::parse(test.json);
    std::ostringstream log;
    // Runs one edit on its own copy of the level, so that nothing an edit changes before it throws
    // can reach the next one, and returns the pointer from the error. The parameter is auto
    // because each lambda passed in has a type of its own.
    auto pointerOf = [&](auto edit) {
      Template level = original;
      try {
        edit(level);
      } catch (const TemplateError& e) {
        return e.pointer;
      }
      // Both returns must deduce the same type, so the literal is wrapped in std::string. The text
      // matches no expected pointer, so an edit that fails to throw shows up as a mismatch.
      return std::string("(no error)");
    };
    EXPECT_EQ(pointerOf([&](Template& l) { Organise(l, 1, 1, 1, 3, log); }), test.pointer);
    EXPECT_EQ(pointerOf([](Template& l) { SetY(l, 1, true); }), test.pointer);
    EXPECT_EQ(pointerOf([](Template& l) { SetZ(l, 1); }), test.pointer);
    EXPECT_EQ(pointerOf([](Template& l) { RemoveHead(l); }), test.pointer);
    EXPECT_EQ(pointerOf([](Template& l) { SetJumpPoints(l); }), test.pointer);
  }
  // The step needs two points on the first path.
  Template level = Level({{{0, 0, 0}}});
  std::ostringstream log;
  EXPECT_THROW(Extend(level, 1, 1, 1, log), TemplateError);
  EXPECT_THROW(RemoveHead(level), TemplateError);
}

// Builds jumps in the form that is placed by path and distance. The power is there to show that
// SetJumpPoints leaves it alone.
Template JumpPoints(std::size_t count) {
  Template jumps = Template::array();
  for (std::size_t i = 0; i < count; ++i) jumps.push_back({{"path", 0}, {"distance", 5.0}, {"power", 2.0}});
  return jumps;
}

TEST(SetJumpPointsTest, PlacesThemBeforeEachCrestRaisedAndCountsTheMissing) {
  // A straight climb: every point from index 1 is a crest, and the curve is the line itself.
  const Points climb = {{0, 0, 0}, {0, 10, 100}, {0, 20, 200}, {0, 30, 300}};
  // The distance between neighbouring points of the climb, about 100.5.
  const double chord = std::sqrt(100.0 * 100.0 + 10.0 * 10.0);
  struct Case {
    std::size_t jumps;
    std::size_t placed;
    std::size_t missing;
  };
  // Four points give three crests, since the first point is skipped. Two jumps leave one crest
  // missing, while five jumps fill all three and leave two over; spare jumps are not counted as
  // missing.
  for (const Case& test : {Case{2, 2, 1}, Case{3, 3, 0}, Case{5, 3, 0}, Case{0, 0, 3}}) {
    SCOPED_TRACE(test.jumps);
    Template level = Level({climb});
    level["jumpPoints"] = JumpPoints(test.jumps);
    const JumpPointCount count = SetJumpPoints(level);
    EXPECT_EQ(count.placed, test.placed);
    EXPECT_EQ(count.missing, test.missing);
    for (std::size_t i = 0; i < test.jumps; ++i) {
      const Template& jump = level["jumpPoints"][i];
      EXPECT_EQ(jump["power"], 2.0);
      // A jump left over after the last crest keeps its path and distance unchanged.
      if (i >= test.placed) {
        EXPECT_EQ(jump, JumpPoints(1)[0]);
        continue;
      }
      // A position replaces path and distance, so a placed jump must no longer have either.
      EXPECT_FALSE(jump.contains("path"));
      EXPECT_FALSE(jump.contains("distance"));
      const Point crest = climb[i + 1];
      // The jump sits 21 units back along the line, here as a fraction of one step: 21 / 100.5 is
      // about 0.209. For the crest at (0, 10, 100) that gives z of about 79.1 and y of about 10 -
      // 2.09 + 8 = 15.91.
      const double back = 21.0 / chord;
      EXPECT_NEAR(jump["position"][0].get<double>(), 0.0, 1e-3);
      EXPECT_NEAR(jump["position"][1].get<double>(), crest.y - 10.0 * back + 8.0, 1e-2);
      EXPECT_NEAR(jump["position"][2].get<double>(), crest.z - 100.0 * back, 1e-2);
    }
  }
}

TEST(SetJumpPointsTest, SkipsTheFirstPointAndPointsAtOrBelowZeroAndFollowsTheCurve) {
  // Only points 2 and 4 count as crests. Point 0 is high but comes first, points 1 and 5 lie at
  // height 0, and point 3 lies below it.
  const Points hills = {{0, 50, 0}, {0, 0, 60}, {0, 30, 120}, {0, -5, 180}, {4, 25, 240}, {0, 0, 300}};
  Template level = Level({hills});
  level["jumpPoints"] = JumpPoints(3);
  const JumpPointCount count = SetJumpPoints(level);
  EXPECT_EQ(count.placed, 2U);
  EXPECT_EQ(count.missing, 0U);
  // There are three jumps for two crests, so the last one still has its distance.
  EXPECT_TRUE(level["jumpPoints"][2].contains("distance"));
  std::vector<glm::vec3> controls;
  for (const Point& p : hills) {
    controls.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
  }
  // The same points, narrowed to float, rebuild the curve on which the placed jumps are checked.
  const engine::Spline spline(controls);
  const std::size_t crests[] = {2, 4};
  for (std::size_t i = 0; i < 2; ++i) {
    const Template& at = level["jumpPoints"][i]["position"];
    // Taking the raise of 8 off again should give a point on the curve itself. Its nearest curve
    // point must then be almost the same point, and must lie 21 units before the crest when
    // measured along the curve.
    const glm::vec3 below(at[0].get<float>(), at[1].get<float>() - 8.0F, at[2].get<float>());
    const engine::SplineProjection onCurve = spline.NearestPoint(below, engine::SplineSpace::Local);
    EXPECT_LT(glm::length(onCurve.position - below), 1e-2F);
    EXPECT_NEAR(onCurve.distance, spline.DistanceOfControlPoint(crests[i]) - 21.0F, 1e-2F);
  }
}

TEST(CreateStackTest, SetsTheChainLengthWithinBounds) {
  Template level{{"stack", {{"path", 0}, {"logs", 60}}}};
  CreateStack(level, 20);
  // Only logs changes; the path member stays. A level with no stack gets one, as the next check
  // shows.
  EXPECT_EQ(level["stack"], (Template{{"path", 0}, {"logs", 20}}));
  Template bare = Template::object();
  CreateStack(bare, 75);
  EXPECT_EQ(bare["stack"]["logs"], 75);
  // A length of 20 was accepted above and 19 is refused here, which fixes the lower bound at 20.
  for (int bad : {19, 0, -3, MaxStackLogs + 1}) EXPECT_THROW(CreateStack(level, bad), ArgumentError) << bad;
  // A stack that is not an object is an error in the template and is not overwritten.
  Template broken{{"stack", 3}};
  EXPECT_THROW(CreateStack(broken, 30), TemplateError);
}

}  // namespace
}  // namespace levelgen

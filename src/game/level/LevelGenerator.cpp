#include "game/level/LevelGenerator.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <glm/glm.hpp>

#include "engine/spline/Spline.h"
#include "game/flow/GameScene.h"
#include "game/runner/AirMovementBehaviour.h"

namespace CpiTemplate::Game::Scripts {
namespace {

using ojson = nlohmann::ordered_json;

// The lip after a section's last crest: its length along z and its drop, as parts of the hills' half wave
// and height.
constexpr float kLipLength = 0.5F;
constexpr float kLipDrop = 0.25F;
// Jump points sit this far along the track before a crest (the path organiser's rule) ...
constexpr float kJumpBeforeCrest = 21.0F;
// ... or nearer, where the climb there is steeper than this: a launch leaves at 20 degrees at most, and
// from a steeper climb it would run into the rest of the hill.
constexpr float kMaxJumpSlope = 22.0F;
// A booster side path ends in a level lip this long (a part of its length), and its launch stands this far
// past its end. A booster raises its exit (the follow camera comes back) only when the stack reaches its
// end, so the launch must not be touched before: the leading log (1.8 deep) meets the 3-deep launch box
// only within 1.2 units of the end, and its mover completes the path 1 unit before it.
constexpr float kBoosterLip = 0.15F;
constexpr float kBoosterLaunchPastEnd = 1.2F;
// The ride line above a spline (the path mover's offset).
constexpr float kRideHeight = 2.0F;
// A launch leaves at most this fast and this steep (the stack's clamp), and falls under the scene's gravity
// and the air mover's own pull.
constexpr float kFullLaunchSpeed = 150.0F;
constexpr float kMaxLaunchDegrees = 20.0F;
constexpr float kFlightGravity = GameSceneSettings{}.Gravity + AirMovementBehaviour::CustomGravity;
// The stack meets a jump point's box about 2.4 units before its centre, and leaves along the way it moved
// over the physics step before (3-4 units): along the track this far before the jump point.
constexpr float kLaunchBeforeJump = 4.5F;

// Where a section's last flight starts: its last crest's jump point and the slope there; where the next
// section starts along z, and the section's crests.
struct SectionEnd {
  glm::vec3 jump{0.0F};
  float slope = 0.0F;
  float nextStart = 0.0F;
  std::vector<glm::vec3> crests;
};

// Height of an unheld full-speed flight from a jump point when it reaches a z.
float FullFlightHeight(const SectionEnd& from, float z) {
  const float angle = glm::radians(std::min(from.slope, kMaxLaunchDegrees));
  const float vy = kFullLaunchSpeed * std::sin(angle);
  const float vz = kFullLaunchSpeed * std::cos(angle);
  const float t = (z - from.jump.z) / vz;
  return from.jump.y + kRideHeight + vy * t - 0.5F * kFlightGravity * t * t;
}

// Two decimals are plenty for positions in the JSON, and keep the files stable.
double Rounded(float v) { return std::round(static_cast<double>(v) * 100.0) / 100.0; }

ojson Point(float x, float y, float z) { return ojson::array({Rounded(x), Rounded(y), Rounded(z)}); }

float SlopeDegrees(const engine::Spline& spline, float distance) {
  const glm::vec3 t = spline.TangentByDistance(distance, engine::SplineSpace::Local);
  return glm::degrees(std::atan2(t.y, std::max(std::fabs(t.z), 1e-4F)));
}

// Distance along the curve of the jump point of the crest at a control point.
float JumpDistance(const engine::Spline& spline, std::size_t crest) {
  const float top = spline.DistanceOfControlPoint(crest);
  float before = kJumpBeforeCrest;
  while (before > 6.0F && SlopeDegrees(spline, top - before) > kMaxJumpSlope) before -= 1.0F;
  return top - before;
}

}  // namespace

ojson LevelGenerator::Generate(const LevelPlan& plan) {
  ojson level;
  level["format"] = 1;
  level["name"] = plan.Name;
  level["sky"] = {{"top", plan.SkyTop}, {"horizon", plan.SkyHorizon}, {"bottom", plan.SkyBottom}};
  level["track"] = {{"width", 12.0}, {"thickness", 4.0}, {"color", plan.TrackColor}};
  level["colors"] = ojson::array();
  for (const auto& gradient : plan.LogGradients) level["colors"].push_back(gradient);

  ojson paths = ojson::array();
  ojson jumps = ojson::array();
  std::vector<engine::Spline> splines;
  glm::vec3 lastCrest{0.0F};
  std::vector<SectionEnd> sectionEnds;
  std::optional<glm::vec3> join;  // a section without a gap before it starts where the previous one ends
  glm::vec3 start{0.0F, 0.0F, 0.0F};
  for (std::size_t s = 0; s < plan.Sections.size(); ++s) {
    const TrackSection& section = plan.Sections[s];
    const bool last = s + 1 == plan.Sections.size();
    if (join) start = *join;
    if (s == 0) start.y = section.Upper * 0.8F;
    // Opens with a downhill from the start, then valley/crest pairs; the last crest is followed by a lip
    // that rounds it off, so its top is level and the section ends on a gentle descent.
    const float base = start.y - section.Upper * 0.8F;
    std::vector<glm::vec3> pts{start};
    std::vector<std::size_t> crests;
    for (int j = 1; j <= section.Crests * 2; ++j) {
      const bool crest = j % 2 == 0;
      // The level's last climb, up to the finish jump, is longer and higher than the other hills.
      const bool finishHill = last && j == section.Crests * 2;
      const float height = crest ? section.Upper * (finishHill ? plan.FinishHill : 1.0F) : section.Lower;
      const float step = section.HalfWave * (finishHill ? plan.FinishHill : 1.0F);
      pts.emplace_back(0.0F, base + height, pts.back().z + step);
      if (crest) crests.push_back(pts.size() - 1);
    }
    const glm::vec3 top = pts.back();
    pts.emplace_back(0.0F, top.y - section.Upper * kLipDrop, top.z + section.HalfWave * kLipLength);
    lastCrest = top;

    ojson path;
    path["kind"] = section.Kind;
    path["points"] = ojson::array();
    for (const glm::vec3& p : pts) path["points"].push_back(Point(p.x, p.y, p.z));
    paths.push_back(path);
    engine::Spline spline(pts);

    for (std::size_t c = 0; c < crests.size(); ++c) {
      ojson jump;
      jump["path"] = static_cast<int>(s);
      jump["distance"] = Rounded(JumpDistance(spline, crests[c]));
      if (last && c + 1 == crests.size()) jump["finish"] = true;
      jumps.push_back(jump);
    }
    // A low, forced launch at the very end, for a stack that landed past the crest's jump point.
    ojson end;
    end["path"] = static_cast<int>(s);
    end["distance"] = -3.0F;
    end["force"] = true;
    end["low"] = true;
    if (last) end["finish"] = true;
    jumps.push_back(end);
    const glm::vec3 tail = pts.back();
    const float lastJump = JumpDistance(spline, crests.back());
    SectionEnd sectionEnd{spline.PositionByDistance(lastJump, engine::SplineSpace::Local),
                          SlopeDegrees(spline, lastJump - kLaunchBeforeJump), tail.z + section.GapAfter, {}};
    for (std::size_t c : crests) sectionEnd.crests.push_back(pts[c]);
    sectionEnds.push_back(std::move(sectionEnd));
    splines.push_back(std::move(spline));

    if (section.GapAfter > 0.0F) {
      join.reset();
      start = glm::vec3(0.0F, tail.y - section.DropAfter, tail.z + section.GapAfter);
    } else {
      join = tail;
    }
  }
  // Booster side paths come after the main sections, so gates and jump points keep their section indices.
  for (const SideBooster& booster : plan.Boosters) {
    const auto section = static_cast<std::size_t>(booster.Section);
    if (booster.Section < 0 || section + 1 >= sectionEnds.size() || booster.Over < 1 ||
        static_cast<std::size_t>(booster.Over) > sectionEnds[section + 1].crests.size()) {
      continue;
    }
    const SectionEnd& before = sectionEnds[section];
    const glm::vec3 crest = sectionEnds[section + 1].crests[static_cast<std::size_t>(booster.Over - 1)];
    const float z = before.nextStart + booster.PastGap;
    const glm::vec3 from(0.0F, FullFlightHeight(before, z) - kRideHeight - booster.Catch, z);
    const glm::vec3 to(0.0F, std::max(from.y - booster.Drop, crest.y + booster.Clearance), crest.z - booster.BeforeCrest);
    const float lipStart = to.z - (to.z - from.z) * kBoosterLip;
    const std::vector<glm::vec3> pts{from, glm::mix(from, glm::vec3(0.0F, to.y, lipStart), 0.55F),
                                     glm::vec3(0.0F, to.y, lipStart), to};
    ojson path;
    path["kind"] = "booster";
    path["points"] = ojson::array();
    for (const glm::vec3& p : pts) path["points"].push_back(Point(p.x, p.y, p.z));
    paths.push_back(path);

    // The launch past its end, on the ride line, forced: out at 20 degrees up onto the main track ahead.
    const engine::Spline spline(pts);
    const glm::vec3 end = spline.PositionByDistance(spline.Length(), engine::SplineSpace::Local);
    const glm::vec3 along = glm::normalize(spline.TangentByDistance(spline.Length(), engine::SplineSpace::Local));
    const glm::vec3 up = glm::normalize(glm::vec3(0.0F, along.z, -along.y));
    const glm::vec3 launch = end + along * kBoosterLaunchPastEnd + up * kRideHeight;
    ojson jump;
    jump["position"] = Point(launch.x, launch.y, launch.z);
    jump["force"] = true;
    jump["low"] = true;
    jumps.push_back(jump);
  }
  level["paths"] = paths;
  level["jumpPoints"] = jumps;

  ojson gates = ojson::array();
  for (const GatePlan& gate : plan.Gates) {
    if (gate.Section < 0 || static_cast<std::size_t>(gate.Section) >= splines.size()) continue;
    const engine::Spline& spline = splines[static_cast<std::size_t>(gate.Section)];
    ojson g;
    g["path"] = gate.Section;
    const float t = std::clamp(gate.At / static_cast<float>(spline.SegmentCount()), 0.0F, 1.0F);
    g["distance"] = Rounded(spline.DistanceByParameter(t));
    g["blocks"] = ojson::array();
    for (const std::string& b : gate.Blocks) {
      const char op = b.empty() ? '+' : b[0];
      const int value = b.size() > 1 ? std::stoi(b.substr(1)) : 1;
      const char* kind = op == '+' ? "adder" : op == '-' ? "subtracter" : op == 'x' ? "multiplier" : "divider";
      g["blocks"].push_back({{"kind", kind}, {"value", value}});
    }
    gates.push_back(g);
  }
  level["gates"] = gates;
  level["stack"] = {{"path", 0}, {"distance", 8.0}, {"logs", plan.Logs}};

  // The ramp is placed from the last crest, where the finish jump launches.
  level["finish"] = {{"position", Point(0.0F, lastCrest.y - plan.FinishDrop, lastCrest.z + plan.FinishGap)},
                     {"zones", plan.Zones},
                     {"zoneLength", plan.ZoneLength},
                     {"slope", plan.FinishSlope},
                     {"width", 20.0}};
  return level;
}

std::vector<LevelPlan> LevelGenerator::ShippedLevels() {
  auto hills = [](int crests, float half, float upper, float gap, const char* kind = "path") {
    TrackSection s;
    s.Crests = crests;
    s.HalfWave = half;
    s.Upper = upper;
    s.GapAfter = gap;
    s.Kind = kind;
    return s;
  };
  struct Look {
    const char* top;
    const char* horizon;
    const char* bottom;
    const char* track;
  };
  auto make = [](const char* name, std::vector<TrackSection> sections, std::vector<GatePlan> gates, Look look,
                 std::vector<SideBooster> boosters = {}) {
    LevelPlan p;
    p.Name = name;
    p.Sections = std::move(sections);
    p.Gates = std::move(gates);
    p.Boosters = std::move(boosters);
    p.SkyTop = look.top;
    p.SkyHorizon = look.horizon;
    p.SkyBottom = look.bottom;
    p.TrackColor = look.track;
    return p;
  };
  // Difficulty grows with higher hills (longer waves, so a dive from a crest still lands on the downhill),
  // longer gaps and drops, more subtracters where a late or careless flight passes, and boosters above the
  // gaps (from level 02 on, one over a gap; longer ones and two a level later). The first
  // gate of every level pays at every height; later ones pay at riding height (valleys, where a diver
  // has landed and a glider flies over) and take logs a little higher up on the climbs, where a long
  // flight comes down.
  return {
      make("01", {hills(8, 140.0F, 30.0F, 0.0F), hills(7, 140.0F, 32.0F, 0.0F)},
           {{0, 3.0F, {"+12", "+8", "+6"}}, {0, 7.0F, {"+10", "+6"}}, {1, 3.0F, {"+12", "+8"}}, {1, 9.3F, {"+10", "-5"}}},
           {"#4aa3ff", "#bfe6ff", "#ffe3c4", "#8fd6a4"}),
      make("02", {hills(7, 140.0F, 34.0F, 70.0F), hills(7, 140.0F, 36.0F, 0.0F)},
           {{0, 3.0F, {"+14", "+8", "+6"}}, {0, 9.3F, {"+12", "-5"}}, {1, 3.0F, {"+14", "-6"}}, {1, 9.3F, {"+10", "-6"}}},
           {"#ff9a8b", "#ffd6a5", "#fff1e0", "#9ad0ec"}, {{0}}),
      make("03",
           {hills(6, 145.0F, 38.0F, 80.0F), hills(5, 145.0F, 38.0F, 80.0F), hills(5, 145.0F, 36.0F, 0.0F)},
           {{0, 3.0F, {"+12", "+8", "+6"}}, {0, 7.3F, {"+14", "-6"}}, {1, 3.3F, {"+15", "-7"}}, {1, 7.0F, {"+12", "-6"}},
            {2, 5.3F, {"+15", "-8"}}},
           {"#6a82fb", "#fc5c7d", "#ffd3e0", "#f7d794"}, {{1}}),
      make("04", {hills(6, 145.0F, 40.0F, 80.0F), hills(8, 145.0F, 40.0F, 0.0F)},
           {{0, 3.0F, {"+16", "+8", "+6"}}, {0, 9.3F, {"+12", "-7"}}, {1, 5.0F, {"+18", "-8"}}, {1, 9.3F, {"+12", "-7"}}},
           {"#43cea2", "#c4f0e0", "#fff8e1", "#ffd166"}, {{0}}),
      make("05",
           {hills(6, 150.0F, 42.0F, 90.0F), hills(5, 150.0F, 42.0F, 90.0F), hills(5, 150.0F, 42.0F, 0.0F)},
           {{0, 3.0F, {"+14", "+8", "+6"}}, {0, 7.3F, {"+12", "-8"}}, {1, 3.3F, {"+16", "-8"}}, {1, 7.0F, {"+18", "-7"}},
            {2, 5.3F, {"+10", "-8", "-6"}}},
           {"#f7797d", "#fbd786", "#fff4d6", "#a0e7e5"}),
      make("06", {hills(6, 150.0F, 44.0F, 90.0F), hills(5, 150.0F, 44.0F, 90.0F), hills(5, 150.0F, 44.0F, 0.0F)},
           {{0, 3.0F, {"+18", "+8", "+6"}}, {0, 9.3F, {"+12", "-8"}}, {1, 5.3F, {"+20", "-9"}}, {2, 5.3F, {"+10", "-7"}}},
           {"#c471f5", "#fa71cd", "#ffe0f4", "#b8f2e6"}, {{0}, {1}}),
      make("07", {hills(8, 150.0F, 46.0F, 100.0F), hills(8, 150.0F, 48.0F, 0.0F)},
           {{0, 3.0F, {"+12", "+8", "+6"}}, {0, 9.3F, {"+20", "-8"}}, {1, 5.3F, {"+10", "-9", "-5"}}, {1, 11.0F, {"+24"}},
            {1, 13.3F, {"+10", "-8"}}},
           {"#00c6ff", "#9be7ff", "#e8fbff", "#ffe29a"}),
      make("08", {hills(6, 155.0F, 48.0F, 100.0F), hills(6, 155.0F, 48.0F, 100.0F), hills(5, 155.0F, 46.0F, 0.0F)},
           {{0, 3.0F, {"+16", "+8", "+6"}}, {0, 9.3F, {"+12", "-8"}}, {1, 7.3F, {"+18", "-9"}}, {2, 5.3F, {"+10", "-7", "-8"}}},
           {"#f83600", "#f9d423", "#fff3c4", "#9ad0ec"}, {{0, 20.0F, 2.0F, 2}, {1}}),
      make("09",
           {hills(6, 155.0F, 50.0F, 100.0F), hills(5, 155.0F, 52.0F, 110.0F), hills(5, 155.0F, 50.0F, 0.0F)},
           {{0, 3.0F, {"+18", "+8", "+6"}}, {0, 9.3F, {"+14", "-8"}}, {1, 5.3F, {"+10", "-9", "-6"}},
            {1, 9.0F, {"+16"}}, {2, 5.3F, {"+24", "-9"}}},
           {"#8e2de2", "#b794f6", "#f3e8ff", "#b8f2e6"}),
      make("10", {hills(5, 160.0F, 52.0F, 110.0F), hills(6, 160.0F, 54.0F, 110.0F), hills(5, 160.0F, 54.0F, 0.0F)},
           {{0, 3.0F, {"+16", "+8", "+6"}}, {0, 9.3F, {"+14", "-9"}}, {1, 7.3F, {"+20", "-9"}},
            {2, 3.3F, {"+10", "-8", "-7"}}, {2, 9.3F, {"+22", "-9"}}},
           {"#ee0979", "#ff6a00", "#ffe1c6", "#a0e7e5"}, {{0, 20.0F, 2.0F, 2}, {1}}),
  };
}

}  // namespace CpiTemplate::Game::Scripts

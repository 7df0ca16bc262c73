#include "game/level/LevelGenerator.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <string>

#include <fmt/format.h>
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
// A booster ends in a level lip this long (a part of its length), and its launch stands this far past its
// end. A booster raises its exit (the follow camera comes back) when the stack reaches its end, or leaves
// its volume after a launch that took it a step before the end (the rider reaches a little ahead of the
// leading log).
constexpr float kBoosterLip = 0.15F;
constexpr float kBoosterLaunchPastEnd = 1.2F;
// The ride line above a spline (the path mover's offset).
constexpr float kRideHeight = 2.0F;
// A launch leaves at most this fast and this steep (the stack's clamp), and falls under the scene's gravity
// and the air mover's own pull.
constexpr float kFullLaunchSpeed = 150.0F;
constexpr float kMaxLaunchDegrees = 20.0F;
constexpr float kFlightGravity = GameSceneSettings{}.Gravity + AirMovementBehaviour::CustomGravity;
// A booster to land on runs at least this far; the flight from the forced launch at the end of the section
// before it passes this far over its end's ride line, and comes down this far below the next section's start
// (under its 4-deep ribbon, with the log's radius to spare), where the gap after it is at most this wide
// (its own launch, at 150 units/s and 20 degrees, reaches twice that).
constexpr float kLandingBoosterLength = 120.0F;
constexpr float kOvershoot = 8.0F;
constexpr float kUnderTrack = 6.0F;
constexpr float kMaxGapAfterBooster = 150.0F;
// The stack meets a jump point's box about 2.4 units before its centre, and leaves along the way it moved
// over the physics step before (3-4 units): along the track this far before the jump point.
constexpr float kLaunchBeforeJump = 4.5F;

// Where a launch leaves (on the spline; the stack flies on the ride line above it) and the slope of the
// track there.
struct Launch {
  glm::vec3 at{0.0F};
  float slope = 0.0F;
};

// Where a section's last flights start: its last crest's jump point, and the forced launch at its end for a
// stack that landed past it; where the next section starts along z, and the section's crests.
struct SectionEnd {
  Launch crest;
  Launch end;
  float nextStart = 0.0F;
  std::vector<glm::vec3> crests;
};

// Height of an unheld full-speed flight from a launch when it reaches a z.
float FullFlightHeight(const Launch& from, float z) {
  const float angle = glm::radians(std::min(from.slope, kMaxLaunchDegrees));
  const float vy = kFullLaunchSpeed * std::sin(angle);
  const float vz = kFullLaunchSpeed * std::cos(angle);
  const float t = (z - from.at.z) / vz;
  return from.at.y + kRideHeight + vy * t - 0.5F * kFlightGravity * t * t;
}

// The first z from `from` on, in steps of a unit, where a full-speed flight from a launch, past the top of
// its arc, is below a height (`limit` when it never is before).
float FlightBelow(const Launch& launch, float height, float from, float limit) {
  for (float z = from; z < limit; z += 1.0F) {
    if (FullFlightHeight(launch, z) < height && FullFlightHeight(launch, z + 1.0F) < FullFlightHeight(launch, z)) return z;
  }
  return limit;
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

// Where along z the level's last crest (the finish jump) stands, as Generate lays out sections of hills.
float LastCrestZ(const LevelPlan& plan) {
  float z = 0.0F;
  float last = 0.0F;
  for (std::size_t s = 0; s < plan.Sections.size(); ++s) {
    const TrackSection& section = plan.Sections[s];
    const bool lastSection = s + 1 == plan.Sections.size();
    for (int j = 1; j <= section.Crests * 2; ++j) {
      const bool finishHill = lastSection && j == section.Crests * 2;
      z += section.HalfWave * (finishHill ? plan.FinishHill : 1.0F);
    }
    last = z;
    z += section.HalfWave * kLipLength + section.GapAfter;
  }
  return last;
}

// The plan's bends: how far across the track runs at z. Straight at the start and at the finish jump, and
// level there too, so the finish ramp lies straight ahead.
struct Bends {
  float amplitude = 0.0F;
  int waves = 0;
  float end = 1.0F;
  float XAt(float z) const {
    if (amplitude == 0.0F || waves <= 0 || z <= 0.0F || z >= end) return 0.0F;
    const float u = z / end;
    constexpr float kPi = 3.14159265F;
    return amplitude * std::sin(2.0F * kPi * static_cast<float>(waves) * u) * std::sin(kPi * u);
  }
  void Apply(std::vector<glm::vec3>& points) const {
    for (glm::vec3& p : points) p.x = XAt(p.z);
  }
};

// A booster's control points from its start to its end: gently down, then a level lip.
std::vector<glm::vec3> BoosterPoints(const glm::vec3& from, const glm::vec3& to) {
  const float lipStart = to.z - (to.z - from.z) * kBoosterLip;
  return {from, glm::mix(from, glm::vec3(from.x, to.y, lipStart), 0.55F), glm::vec3(from.x, to.y, lipStart), to};
}

ojson PathJson(const char* kind, const std::vector<glm::vec3>& pts) {
  ojson path;
  path["kind"] = kind;
  path["points"] = ojson::array();
  for (const glm::vec3& p : pts) path["points"].push_back(Point(p.x, p.y, p.z));
  return path;
}

// The forced, low launch past a booster's end, on the ride line: out at 20 degrees up onto the track ahead.
glm::vec3 BoosterLaunch(const engine::Spline& spline) {
  const glm::vec3 end = spline.PositionByDistance(spline.Length(), engine::SplineSpace::Local);
  const glm::vec3 along = glm::normalize(spline.TangentByDistance(spline.Length(), engine::SplineSpace::Local));
  const glm::vec3 up = glm::normalize(glm::cross(along, glm::normalize(glm::vec3(along.z, 0.0F, -along.x))));
  return end + along * kBoosterLaunchPastEnd + up * kRideHeight;
}

ojson ForcedLaunch(const glm::vec3& launch) {
  ojson jump;
  jump["position"] = Point(launch.x, launch.y, launch.z);
  jump["force"] = true;
  jump["low"] = true;
  return jump;
}

// The template of a plan with the track bending as `bends` says; `lastCrest`, if given, receives where its
// last crest (the finish jump) stands.
ojson Build(const LevelPlan& plan, const Bends& bends, glm::vec3* lastCrestOut) {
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
    if (section.Kind == "booster" && !sectionEnds.empty()) {
      // A booster on the main line. It starts where a full-speed flight from the last crest before the gap
      // comes down, and ends before the flight from the forced launch at that section's end (which a stack
      // gets that came down on the lip after the crest) comes down: that one flies over it, and over the gap
      // after it, which is wide enough that it falls short of the next section.
      const SectionEnd& before = sectionEnds.back();
      const glm::vec3 from(0.0F, FullFlightHeight(before.crest, start.z) - kRideHeight - section.Catch, start.z);
      const float endY = from.y - section.Drop;
      const float endZ = FlightBelow(before.end, endY + kRideHeight + kOvershoot, from.z + kLandingBoosterLength,
                                     from.z + section.Length);
      std::vector<glm::vec3> pts = BoosterPoints(from, glm::vec3(0.0F, endY, endZ));
      bends.Apply(pts);
      paths.push_back(PathJson("booster", pts));
      engine::Spline spline(pts);
      const glm::vec3 launch = BoosterLaunch(spline);
      jumps.push_back(ForcedLaunch(launch));
      const glm::vec3 tail = pts.back();
      const float nextY = tail.y - section.DropAfter;
      const float gap = FlightBelow(before.end, nextY - kUnderTrack, tail.z + section.GapAfter, tail.z + kMaxGapAfterBooster) - tail.z;
      const Launch out{launch - glm::vec3(0.0F, kRideHeight, 0.0F), kMaxLaunchDegrees};
      sectionEnds.push_back({out, out, tail.z + gap, {}});
      splines.push_back(std::move(spline));
      join.reset();
      start = glm::vec3(0.0F, nextY, tail.z + gap);
      continue;
    }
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
    bends.Apply(pts);
    lastCrest = pts[crests.back()];

    paths.push_back(PathJson("path", pts));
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
    const Launch crestLaunch{spline.PositionByDistance(lastJump, engine::SplineSpace::Local),
                             SlopeDegrees(spline, lastJump - kLaunchBeforeJump)};
    const Launch endLaunch{spline.PositionByDistance(spline.Length() - 3.0F - kLaunchBeforeJump, engine::SplineSpace::Local),
                           kMaxLaunchDegrees};
    SectionEnd sectionEnd{crestLaunch, endLaunch, tail.z + section.GapAfter, {}};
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
    const glm::vec3 from(0.0F, FullFlightHeight(before.crest, z) - kRideHeight - booster.Catch, z);
    const glm::vec3 to(0.0F, std::max(from.y - booster.Drop, crest.y + booster.Clearance), crest.z - booster.BeforeCrest);
    std::vector<glm::vec3> pts = BoosterPoints(from, to);
    bends.Apply(pts);
    paths.push_back(PathJson("booster", pts));
    jumps.push_back(ForcedLaunch(BoosterLaunch(engine::Spline(pts))));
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
      const std::size_t colon = b.find(':');
      const int value = b.size() > 1 ? std::stoi(b.substr(1, colon == std::string::npos ? std::string::npos : colon - 1)) : 1;
      const char* kind = op == '+' ? "adder" : op == '-' ? "subtracter" : op == 'x' ? "multiplier" : "divider";
      ojson block{{"kind", kind}, {"value", value}};
      if (colon != std::string::npos) block["height"] = std::stoi(b.substr(colon + 1));
      g["blocks"].push_back(block);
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
  if (lastCrestOut != nullptr) *lastCrestOut = lastCrest;
  return level;
}

}  // namespace

ojson LevelGenerator::Generate(const LevelPlan& plan) {
  // The bends end at the last crest. Where a booster to land on stands, its length and the gap after it
  // follow from the flights over the gap before it, so the last crest is found by laying the track out
  // straight first.
  float end = LastCrestZ(plan);
  if (std::any_of(plan.Sections.begin(), plan.Sections.end(), [](const TrackSection& s) { return s.Kind == "booster"; })) {
    glm::vec3 crest{0.0F};
    Build(plan, Bends{}, &crest);
    end = crest.z;
  }
  return Build(plan, Bends{plan.Bend, plan.BendWaves, end}, nullptr);
}

namespace {

// How tall a block of a plan is ("-9:15" is 15 units tall; the default is 6).
int BlockHeight(const std::string& block) {
  const std::size_t colon = block.find(':');
  return colon == std::string::npos ? 6 : std::stoi(block.substr(colon + 1));
}

// What a gate column is, by its blocks from the bottom up.
std::string GateFeature(const std::vector<std::string>& blocks) {
  auto count = [&](char op) {
    return std::count_if(blocks.begin(), blocks.end(), [op](const std::string& b) { return !b.empty() && b[0] == op; });
  };
  if (count('-') == static_cast<long>(blocks.size())) return "fly-over";
  if (count('x') > 0) return "multiplier";
  if (count('/') > 0) return "divider";
  if (count('+') == static_cast<long>(blocks.size())) return "adders";
  // An adder at riding height under subtracters: a wall reaches far up, a low adder not as far.
  if (!blocks.empty() && blocks[0][0] == '+' && count('-') + 1 == static_cast<long>(blocks.size())) {
    int reach = 0;
    for (const std::string& b : blocks) reach += BlockHeight(b);
    return reach >= 30 ? "wall" : "low-adder";
  }
  return "adder";
}

struct Look {
  const char* top;
  const char* horizon;
  const char* bottom;
  const char* track;
};

constexpr Look kLooks[] = {
    {"#4aa3ff", "#bfe6ff", "#ffe3c4", "#8fd6a4"}, {"#ff9a8b", "#ffd6a5", "#fff1e0", "#9ad0ec"},
    {"#6a82fb", "#fc5c7d", "#ffd3e0", "#f7d794"}, {"#43cea2", "#c4f0e0", "#fff8e1", "#ffd166"},
    {"#f7797d", "#fbd786", "#fff4d6", "#a0e7e5"}, {"#c471f5", "#fa71cd", "#ffe0f4", "#b8f2e6"},
    {"#00c6ff", "#9be7ff", "#e8fbff", "#ffe29a"}, {"#f83600", "#f9d423", "#fff3c4", "#9ad0ec"},
    {"#8e2de2", "#b794f6", "#f3e8ff", "#b8f2e6"}, {"#ee0979", "#ff6a00", "#ffe1c6", "#a0e7e5"},
};

// The gate columns a level can draw from, from the bottom up. A wall rewards the stack that rides the
// track under it (one that dived to land early) and halves and then thins one flying past it; a low adder
// pays only at riding height; a fly-over column takes logs from a stack that does not clear it; a
// multiplier doubles a stack on the track.
std::vector<std::string> Column(const std::string& feature, int n) {
  const int sub = n <= 2 ? 6 : std::min(9, 7 + n / 10);
  const std::string minus = "-" + std::to_string(sub);
  // At most three blocks a column, taller ones where a column reaches high, so their labels read apart
  // from afar.
  if (feature == "wall") {
    // On the first level, where walls are the only columns, they take enough from a stack that glides past
    // them all to end its run before the finish: the first lesson is to hold.
    const std::string minus15 = n == 1 ? "-12:15" : "-9:15";
    return {"+10", minus15, minus15};
  }
  if (feature == "low-adder") return {"+" + std::to_string(14 + n / 3), minus + ":18"};
  if (feature == "fly-over") return {"-" + std::to_string(4 + n / 10)};
  if (feature == "multiplier") return {"x2", "/2:12", minus};
  if (feature == "divider") return {"+8", "-9", "/2:12"};
  return {"+12", "+8", "+6"};
}

// Where the rotation alone would let a stack that never dives do too well, trip a novice before a stack
// that never dives, or stand a wall where the diver flies: the rotation starts further on, the columns
// stand a little later or earlier on their climbs, or the track bends another number of times, so the
// columns meet each bot where its timing shows. Only level 19 needs it: on the plain rotation a first-time
// player's late dives meet its first section's divider and wall high, and it fails before a stack that
// never dives.
struct LevelTuning {
  // Columns into the rotation the level starts.
  int PoolShift = 0;
  // Added to every column's place, in control points.
  float GateShift = 0.0F;
  // Times the track bends left and right (0: the curve's own).
  int BendWaves = 0;
};

LevelTuning Tuning(int n) {
  switch (n) {
    case 19: return {0, -0.3F};
    default: return {};
  }
}

// The shipped level n (1 is the first): the difficulty curve in one place.
LevelPlan ShippedLevel(int n) {
  const LevelTuning tuning = Tuning(n);
  const float t = static_cast<float>(n - 1) / 29.0F;
  LevelPlan p;
  p.Name = fmt::format("{:02d}", n);
  const Look& look = kLooks[static_cast<std::size_t>(n - 1) % std::size(kLooks)];
  p.SkyTop = look.top;
  p.SkyHorizon = look.horizon;
  p.SkyBottom = look.bottom;
  p.TrackColor = look.track;

  // Hills grow higher and longer; from the second level on the sections are parted by gaps, some of them
  // long enough to need a full-speed glide; from the sixth on the track bends.
  const int sections = n == 1 ? 2 : n < 6 ? 2 : 3;
  for (int s = 0; s < sections; ++s) {
    TrackSection section;
    section.Crests = (sections == 2 ? 7 : 5) - ((n + s) % 3 == 0 ? 1 : 0);
    section.HalfWave = 140.0F + 20.0F * t + ((n + s) % 2 == 0 ? 5.0F : 0.0F);
    section.Upper = 30.0F + 22.0F * t;
    const bool last = s + 1 == sections;
    if (!last && n >= 2) {
      const bool glide = n >= 8 && (n + s) % 3 != 1;
      section.GapAfter = glide ? 110.0F + 25.0F * t : 70.0F + 30.0F * t;
      section.DropAfter = glide ? 50.0F : 30.0F;
    }
    p.Sections.push_back(section);
  }
  // From the twelfth level on, every third level, and from the 23rd every odd one too, the last gap that no
  // booster side path hangs over leads onto a booster the stack must land on: a flight that comes down short
  // falls into the gap. The full-speed flight passes closer over its start on later levels, so less speed is
  // to spare.
  const bool sideBooster = n >= 2 && n % 2 == 0;
  if (n >= 12 && (n % 3 == 0 || (n >= 23 && n % 2 == 1))) {
    int side = -1;
    int land = -1;
    for (int s = 0; s + 1 < sections; ++s) {
      const float gap = p.Sections[static_cast<std::size_t>(s)].GapAfter;
      if (sideBooster && side < 0 && gap > 0.0F && gap < 110.0F) {
        side = s;
      } else if (gap > 0.0F) {
        land = s;
      }
    }
    if (land >= 0) {
      TrackSection booster;
      booster.Kind = "booster";
      booster.Crests = 0;
      booster.Catch = 6.0F - 4.0F * static_cast<float>(n - 12) / 18.0F;
      booster.GapAfter = 80.0F;
      booster.DropAfter = 30.0F;
      p.Sections.insert(p.Sections.begin() + land + 1, booster);
    }
  }
  // A booster side path over an ordinary gap onto the hills of the next section, on every other level from
  // the second on.
  for (std::size_t s = 0; s + 1 < p.Sections.size(); ++s) {
    const TrackSection& section = p.Sections[s];
    const bool ontoHills = section.Kind == "path" && p.Sections[s + 1].Kind == "path";
    if (sideBooster && ontoHills && section.GapAfter > 0.0F && section.GapAfter < 110.0F && p.Boosters.empty()) {
      p.Boosters.push_back({static_cast<int>(s)});
    }
  }
  if (n >= 6) {
    p.Bend = 20.0F + 30.0F * t;
    // A level with a booster to land on bends once: the flight over the gap before it, and the booster
    // itself, lie nearly straight ahead.
    const bool land = std::any_of(p.Sections.begin(), p.Sections.end(), [](const TrackSection& s) { return s.Kind == "booster"; });
    p.BendWaves = tuning.BendWaves > 0 ? tuning.BendWaves : land ? 1 : 1 + n % 2;
  }

  // Gate columns: the first pays at every height; the others come from a rotating list of what the level
  // has unlocked, so no two levels meet them in the same order.
  std::vector<std::string> pool{"wall"};
  if (n >= 4) pool.push_back("multiplier");
  if (n >= 5) pool.push_back("low-adder");
  if (n >= 11) pool.push_back("fly-over");
  if (n >= 9) pool.push_back("divider");
  p.Gates.push_back({0, 3.0F, Column("adders", n)});
  int slot = n + tuning.PoolShift;
  for (int s = 0; s < static_cast<int>(p.Sections.size()); ++s) {
    const TrackSection& section = p.Sections[static_cast<std::size_t>(s)];
    const bool under = std::any_of(p.Boosters.begin(), p.Boosters.end(), [&](const SideBooster& b) { return b.Section + 1 == s; });
    const int first = s == 0 ? 2 : under ? 2 : 1;
    for (int k = first; k < section.Crests; k += 2) {
      std::string feature = pool[static_cast<std::size_t>(slot++) % pool.size()];
      // The first section is where the stack gathers its logs: only walls and multipliers there.
      if (s == 0 && (feature == "fly-over" || feature == "low-adder")) feature = "wall";
      // Where the column stands: walls and multipliers just past a valley, low adders on the downhill,
      // fly-over columns just past a crest.
      float at = 2.0F * static_cast<float>(k) + 1.2F;
      if (feature == "low-adder") at = 2.0F * static_cast<float>(k) + 0.7F;
      if (feature == "fly-over") at = 2.0F * static_cast<float>(k) + 0.4F;
      at += tuning.GateShift;
      p.Gates.push_back({s, at, Column(feature, n)});
    }
  }
  std::sort(p.Gates.begin(), p.Gates.end(),
            [](const GatePlan& a, const GatePlan& b) { return a.Section != b.Section ? a.Section < b.Section : a.At < b.At; });
  // From the eleventh level on the ramp's zones are shorter: a finish jump at full speed comes down in
  // zone 20, the last before the bonus zones.
  p.ZoneLength = n >= 11 ? 6.6F : 8.0F;
  return p;
}

}  // namespace

std::vector<LevelPlan> LevelGenerator::ShippedLevels() {
  std::vector<LevelPlan> levels;
  for (int n = 1; n <= 30; ++n) levels.push_back(ShippedLevel(n));
  return levels;
}

std::vector<std::string> LevelGenerator::Features(const LevelPlan& plan) {
  std::vector<std::string> features;
  if (plan.Bend > 0.0F && plan.BendWaves > 0) features.push_back(fmt::format("bend x{}", plan.BendWaves));
  for (std::size_t s = 0; s < plan.Sections.size(); ++s) {
    const TrackSection& section = plan.Sections[s];
    if (section.Kind == "booster") features.emplace_back("land-booster");
    for (const GatePlan& gate : plan.Gates) {
      if (gate.Section == static_cast<int>(s)) features.push_back(GateFeature(gate.Blocks));
    }
    if (section.GapAfter > 0.0F) features.emplace_back(section.GapAfter >= 110.0F ? "glide-gap" : "gap");
    for (const SideBooster& booster : plan.Boosters) {
      if (booster.Section == static_cast<int>(s)) features.emplace_back("booster");
    }
  }
  return features;
}

}  // namespace CpiTemplate::Game::Scripts

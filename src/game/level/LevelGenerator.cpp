#include "game/level/LevelGenerator.h"

#include <array>
#include <optional>
#include <cmath>

#include <glm/glm.hpp>

namespace CpiTemplate::Game::Scripts {
namespace {

using ojson = nlohmann::ordered_json;

struct SectionPoints {
  std::vector<glm::vec3> points;
};

ojson Point(float x, float y, float z) { return ojson::array({x, y, z}); }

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
  std::vector<std::vector<std::array<float, 3>>> sections;
  float z = 0.0F;
  float base = 0.0F;
  std::optional<float> joinHeight;  // a section that continues the previous one starts at its end
  for (std::size_t s = 0; s < plan.Sections.size(); ++s) {
    const TrackSection& section = plan.Sections[s];
    std::vector<std::array<float, 3>> pts;
    // Starts in a valley (or a high start for the first section), then valley/crest pairs; ends on a crest.
    // Starts high (the section opens with a downhill), then valley/crest pairs; ends on a crest.
    const int pointCount = section.Crests * 2 + 1;
    for (int j = 0; j < pointCount; ++j) {
      const bool crest = j % 2 == 0;
      float y = base + (crest ? section.Upper : section.Lower);
      if (j == 0) y = joinHeight ? *joinHeight : base + section.Upper * 0.8F;
      pts.push_back({0.0F, y, z + static_cast<float>(j) * section.HalfWave});
    }
    ojson path;
    path["kind"] = section.Kind;
    path["points"] = ojson::array();
    for (const auto& p : pts) path["points"].push_back(Point(p[0], p[1], p[2]));
    paths.push_back(path);
    // A jump point 21 units before each crest, on the climb.
    const bool last = s + 1 == plan.Sections.size();
    float sectionLength = 0.0F;
    for (int k = 1; k < pointCount; ++k) {
      const float dz = pts[static_cast<std::size_t>(k)][2] - pts[static_cast<std::size_t>(k - 1)][2];
      const float dy = pts[static_cast<std::size_t>(k)][1] - pts[static_cast<std::size_t>(k - 1)][1];
      sectionLength += std::sqrt(dz * dz + dy * dy);
    }
    for (int j = 2; j < pointCount; j += 2) {
      ojson jump;
      jump["path"] = static_cast<int>(s);
      // Distance along the curve of the crest minus 21: approximated from the straight legs.
      float d = 0.0F;
      for (int k = 1; k <= j; ++k) {
        const float dz = pts[static_cast<std::size_t>(k)][2] - pts[static_cast<std::size_t>(k - 1)][2];
        const float dy = pts[static_cast<std::size_t>(k)][1] - pts[static_cast<std::size_t>(k - 1)][1];
        d += std::sqrt(dz * dz + dy * dy);
      }
      jump["distance"] = d - 21.0F;
      if (last && j == pointCount - 1) jump["finish"] = true;
      jumps.push_back(jump);
    }
    (void)sectionLength;
    // A low, forced launch at the very end, for a stack that landed past the crest's jump point.
    ojson end;
    end["path"] = static_cast<int>(s);
    end["distance"] = -3.0F;
    end["force"] = true;
    end["low"] = true;
    if (last) end["finish"] = true;
    jumps.push_back(end);
    sections.push_back(pts);
    joinHeight.reset();
    z = pts.back()[2] + section.GapAfter;
    base = pts.back()[1] - section.Upper - section.DropAfter + section.Lower;
    if (section.GapAfter <= 0.0F) {
      // No gap: the next section starts where this one ends, overlapping its trigger.
      base = pts.back()[1] - section.Upper;
      z = pts.back()[2];
      joinHeight = pts.back()[1];
    }
  }
  level["paths"] = paths;
  level["jumpPoints"] = jumps;

  ojson gates = ojson::array();
  for (const GatePlan& gate : plan.Gates) {
    if (gate.Section < 0 || static_cast<std::size_t>(gate.Section) >= sections.size()) continue;
    const auto& pts = sections[static_cast<std::size_t>(gate.Section)];
    float length = 0.0F;
    for (std::size_t k = 1; k < pts.size(); ++k) {
      const float dz = pts[k][2] - pts[k - 1][2];
      const float dy = pts[k][1] - pts[k - 1][1];
      length += std::sqrt(dz * dz + dy * dy);
    }
    ojson g;
    g["path"] = gate.Section;
    g["distance"] = length * gate.At;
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

  const auto& lastPts = sections.back();
  const auto& end = lastPts.back();
  level["finish"] = {{"position", Point(0.0F, end[1] - plan.FinishDrop, end[2] + plan.FinishGap)},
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
  auto make = [](const char* name, std::vector<TrackSection> sections, std::vector<GatePlan> gates, Look look) {
    LevelPlan p;
    p.Name = name;
    p.Sections = std::move(sections);
    p.Gates = std::move(gates);
    p.SkyTop = look.top;
    p.SkyHorizon = look.horizon;
    p.SkyBottom = look.bottom;
    p.TrackColor = look.track;
    return p;
  };
  // Difficulty grows by longer gaps, steeper and shorter hills, subtracters at the riding height
  // (fly over them) and boosters that must be landed into. The first gate of every level pays.
  return {
      make("01", {hills(6, 125.0F, 32.0F, 0.0F), hills(6, 125.0F, 34.0F, 0.0F)},
           {{0, 0.25F, {"+12", "+6"}}, {0, 0.6F, {"+10", "+8"}}, {1, 0.3F, {"+14", "+6"}}, {1, 0.7F, {"+16", "+10"}}},
           {"#4aa3ff", "#bfe6ff", "#ffe3c4", "#8fd6a4"}),
      make("02", {hills(5, 120.0F, 36.0F, 90.0F), hills(6, 120.0F, 36.0F, 0.0F)},
           {{0, 0.3F, {"+14", "-6"}}, {0, 0.75F, {"+12", "-7"}}, {1, 0.4F, {"+16", "-8"}}, {1, 0.8F, {"+10"}}},
           {"#ff9a8b", "#ffd6a5", "#fff1e0", "#9ad0ec"}),
      make("03", {hills(5, 115.0F, 40.0F, 100.0F), hills(5, 115.0F, 40.0F, 100.0F), hills(4, 115.0F, 38.0F, 0.0F)},
           {{0, 0.3F, {"+12", "-8"}}, {1, 0.3F, {"+18", "-6"}}, {1, 0.7F, {"+15", "-6"}}, {2, 0.5F, {"+15", "-9"}}},
           {"#6a82fb", "#fc5c7d", "#ffd3e0", "#f7d794"}),
      make("04",
           {hills(4, 115.0F, 40.0F, 90.0F), hills(2, 110.0F, 28.0F, 0.0F, "booster"), hills(6, 115.0F, 42.0F, 0.0F)},
           {{0, 0.4F, {"+16", "-7"}}, {2, 0.3F, {"+20", "-8"}}, {2, 0.75F, {"+12", "-7"}}},
           {"#43cea2", "#c4f0e0", "#fff8e1", "#ffd166"}),
      make("05", {hills(5, 110.0F, 44.0F, 100.0F), hills(5, 110.0F, 44.0F, 100.0F), hills(5, 110.0F, 42.0F, 0.0F)},
           {{0, 0.35F, {"+14", "-7"}}, {1, 0.3F, {"+12", "-9"}}, {1, 0.7F, {"+18", "-8"}}, {2, 0.5F, {"+10", "-8", "-6"}}},
           {"#f7797d", "#fbd786", "#fff4d6", "#a0e7e5"}),
      make("06",
           {hills(5, 110.0F, 46.0F, 0.0F), hills(2, 115.0F, 32.0F, 0.0F, "booster"), hills(5, 105.0F, 46.0F, 100.0F),
            hills(4, 105.0F, 44.0F, 0.0F)},
           {{0, 0.5F, {"+18", "-8"}}, {2, 0.5F, {"+22", "-9"}}, {3, 0.5F, {"+10", "-7"}}},
           {"#c471f5", "#fa71cd", "#ffe0f4", "#b8f2e6"}),
      make("07", {hills(7, 100.0F, 48.0F, 100.0F), hills(7, 100.0F, 50.0F, 0.0F)},
           {{0, 0.2F, {"+12", "-9"}}, {0, 0.7F, {"+20", "-8"}}, {1, 0.4F, {"+10", "-9", "-5"}}, {1, 0.8F, {"+24"}}},
           {"#00c6ff", "#9be7ff", "#e8fbff", "#ffe29a"}),
      make("08",
           {hills(5, 100.0F, 50.0F, 100.0F), hills(2, 110.0F, 36.0F, 0.0F, "booster"), hills(5, 100.0F, 50.0F, 100.0F),
            hills(4, 100.0F, 46.0F, 0.0F)},
           {{0, 0.5F, {"+16", "-9"}}, {2, 0.35F, {"+18", "-9"}}, {3, 0.5F, {"+10", "-7", "-8"}}},
           {"#f83600", "#f9d423", "#fff3c4", "#9ad0ec"}),
      make("09", {hills(6, 95.0F, 52.0F, 100.0F), hills(6, 95.0F, 54.0F, 100.0F), hills(5, 95.0F, 52.0F, 0.0F)},
           {{0, 0.4F, {"+18", "-8"}}, {1, 0.3F, {"+14", "-9"}}, {1, 0.75F, {"+10", "-9", "-6"}}, {2, 0.5F, {"+24", "-9"}}},
           {"#8e2de2", "#b794f6", "#f3e8ff", "#b8f2e6"}),
      make("10",
           {hills(5, 95.0F, 54.0F, 0.0F), hills(2, 105.0F, 40.0F, 0.0F, "booster"), hills(6, 95.0F, 56.0F, 100.0F),
            hills(6, 92.0F, 56.0F, 0.0F)},
           {{0, 0.4F, {"+16", "-9"}}, {2, 0.5F, {"+20", "-9"}}, {3, 0.3F, {"+10", "-8", "-7"}}, {3, 0.7F, {"+22", "-9"}}},
           {"#ee0979", "#ff6a00", "#ffe1c6", "#a0e7e5"}),
  };
}

}  // namespace CpiTemplate::Game::Scripts

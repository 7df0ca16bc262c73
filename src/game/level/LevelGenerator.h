#pragma once
// Writes level templates from a few design numbers: rolling hills made of
// control points that alternate between an upper and a lower height (as the
// path organiser lays them out), a lip that rounds off each section's last
// crest, jump points 21 units before each crest (nearer on steep climbs),
// gaps between track sections, boosters on the main line to land on, gate
// columns, booster side paths above the main line and the finish ramp. The
// authoring tool and the tests use it; the game only reads the JSON it writes.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace CpiTemplate::Game::Scripts {

/// One section of track: a path of hills that ends at a crest.
struct TrackSection {
  /// Number of hill crests in the section.
  int Crests = 3;
  /// Distance along z between a valley and the next crest, in world units.
  float HalfWave = 110.0F;
  /// Height of the crests and the valleys.
  float Upper = 40.0F;
  float Lower = 0.0F;
  /// Gap after the section's last crest before the next section starts (0: none), in world units.
  float GapAfter = 0.0F;
  /// Drop of the next section's start below this section's end.
  float DropAfter = 30.0F;
  /// "path", or "booster": a booster on the main line that the stack must land on from the flight over the
  /// gap before it. Its start lies Catch below the ride line of a full-speed, unheld flight from the last jump
  /// point before the gap (a flight held down early comes down short, in the gap). It runs Drop down to a
  /// level lip, at most Length along z: it ends before the full-speed flight from the forced launch at the
  /// previous section's end (which takes a slower stack that came down on the lip after the crest) comes
  /// down, so that one flies over it and comes down long, in the gap after it. It ends in a forced launch over
  /// that gap (GapAfter at least, wider where that flight would still reach the next section) onto the next
  /// section, DropAfter lower. A booster section has no crests; Crests, HalfWave, Upper and Lower do not apply.
  std::string Kind = "path";
  float Length = 240.0F;
  float Catch = 6.0F;
  float Drop = 10.0F;
};

/// A gate column placed on a section.
struct GatePlan {
  int Section = 0;
  /// Where the column stands, counted in control points of the section: 0 is its start, 2, 4, ... its
  /// crests, 1, 3, ... its valleys; 3.3 is a third of the way up the climb after the second valley.
  float At = 1.0F;
  /// Blocks from the bottom up: "+12", "-7", "x2", "/2"; "-9:15" is a block 15 units tall (default 6).
  std::vector<std::string> Blocks;
};

/// A booster side path: a reward route above the main line, over the start of the section after a gap.
/// It starts just past the gap at the height where a launch at full speed from the last jump point before
/// the gap, unheld, comes down on it; a slower flight, or one held down, passes below its start and lands
/// on the main track under it. It runs over the next section's first valleys, at least Clearance above its
/// crests, to a level lip above the climb to one of them, and ends in a forced launch over that crest onto
/// the downhill after it.
struct SideBooster {
  /// The section whose last crest it follows; the section needs a gap after it.
  int Section = 0;
  /// Where it starts along z, past the start of the next section: a flight that hits its front falls on
  /// track.
  float PastGap = 20.0F;
  /// How high above its ride line a full-speed, unheld flight passes its start.
  float Catch = 2.0F;
  /// The crest of the next section (1: its first) it ends before, and how far before it: a held flight from
  /// there comes down on the downhill after the crest.
  int Over = 1;
  float BeforeCrest = 40.0F;
  /// How much lower its end is than its start, unless that would bring it closer than Clearance to the
  /// crest below.
  float Drop = 10.0F;
  float Clearance = 16.0F;
};

/// The design numbers of one level.
struct LevelPlan {
  std::string Name;
  std::vector<TrackSection> Sections;
  std::vector<GatePlan> Gates;
  std::vector<SideBooster> Boosters;
  int Logs = 60;
  /// The track bends left and right: it swings across by up to Bend units, Waves times left and right, from
  /// straight at the start to straight at the finish jump (0: a straight level).
  float Bend = 0.0F;
  int BendWaves = 0;
  /// The last climb, up to the finish jump, is this much longer and higher than the section's other hills:
  /// a stack that comes into it slowly (landed late, on the climb) reaches the finish jump slower still.
  float FinishHill = 1.5F;
  /// The finish ramp: its zones, and where it starts from the last crest (along z and below it).
  int Zones = 30;
  float ZoneLength = 8.0F;
  float FinishSlope = 8.0F;
  float FinishGap = 60.0F;
  float FinishDrop = 0.0F;
  std::string SkyTop = "#4aa3ff";
  std::string SkyHorizon = "#bfe6ff";
  std::string SkyBottom = "#ffe3c4";
  std::string TrackColor = "#8fd6a4";
  std::vector<std::vector<std::string>> LogGradients{{"#ff5f6d", "#ffc371"}, {"#36d1dc", "#5b86e5"}};
};

class LevelGenerator {
 public:
  /// The template JSON of a plan.
  static nlohmann::ordered_json Generate(const LevelPlan& plan);
  /// The shipped levels, easiest first.
  static std::vector<LevelPlan> ShippedLevels();
  /// What a player meets in a level, in order along the track: "bend xN", "gap", "glide-gap", "booster",
  /// "land-booster", and the gate columns by kind ("adders", "low-adder", "fly-over", "multiplier",
  /// "divider", "wall"). No two shipped levels share the same sequence.
  static std::vector<std::string> Features(const LevelPlan& plan);
};

}  // namespace CpiTemplate::Game::Scripts

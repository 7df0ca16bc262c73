/*
 * Edits JSON level templates from the command line: reshapes path points, places jump points,
 * fills gate groups and turns an OBJ mesh into a path. RunAuthoringCommand finds the command in a
 * table, and its run function parses the arguments and calls EditFile, which reads the template,
 * applies one edit in place and writes it back. Problems travel as exceptions, which
 * RunAuthoringCommand turns into a message and an exit code. The write comes last and replaces the
 * file by a rename, so an edit that throws leaves the old file as it was.
 */
#include "Authoring.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <istream>
#include <ostream>
#include <sstream>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include <glm/glm.hpp>

#include "engine/core/Random.h"
#include "engine/core/SplitWords.h"
#include "engine/spline/Spline.h"
#include "game/runner/InteractableBehaviour.h"

namespace levelgen {
namespace {

using CpiTemplate::Game::Scripts::InteractableParentBehaviour;
using CpiTemplate::Game::Scripts::InteractableTypes;

// Extends a JSON pointer for error messages: "/paths" and 2 give "/paths/2".
std::string At(const std::string& pointer, std::size_t index) { return pointer + "/" + std::to_string(index); }

// Whole numbers are accepted and read as doubles. The error names the exact element: text as the
// second coordinate of /paths/0/points/3 is reported at /paths/0/points/3/1.
Point ReadPoint(const Template& value, const std::string& pointer) {
  if (!value.is_array() || value.size() != 3) throw TemplateError(pointer, "expected three numbers [x, y, z]");
  std::array<double, 3> xyz{};
  for (std::size_t k = 0; k < 3; ++k) {
    if (!value[k].is_number()) throw TemplateError(At(pointer, k), "expected a number");
    xyz[k] = value[k].get<double>();
    if (!std::isfinite(xyz[k])) throw TemplateError(At(pointer, k), "expected a finite number");
  }
  return {xyz[0], xyz[1], xyz[2]};
}

Template ToJson(const Point& p) { return Template::array({p.x, p.y, p.z}); }

// The paths array, after checking that every path has control points of three numbers each.
Template& Paths(Template& level) {
  if (!level.contains("paths")) throw TemplateError("/paths", "missing the paths array");
  Template& paths = level["paths"];
  if (!paths.is_array()) throw TemplateError("/paths", "expected an array of paths");
  // AppendPath comes through here too, so it can add to a level's paths but not start them.
  if (paths.empty()) throw TemplateError("/paths", "a level needs at least one path");
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::string p = At("/paths", i);
    if (!paths[i].is_object()) throw TemplateError(p, "expected a path object");
    if (!paths[i].contains("points")) throw TemplateError(p + "/points", "missing the control points");
    const Template& points = paths[i]["points"];
    if (!points.is_array()) throw TemplateError(p + "/points", "expected an array of control points");
    if (points.empty()) throw TemplateError(p + "/points", "the path has no control points");
    // Called for its checks alone. The edits later read coordinates and points[0] without testing,
    // and rely on having got their paths from this function.
    for (std::size_t j = 0; j < points.size(); ++j) ReadPoint(points[j], At(p + "/points", j));
  }
  return paths;
}

Template& Points(Template& path) { return path["points"]; }

// The first path's points and its step (z of point 1 - z of point 0).
std::pair<Template*, double> FirstPathStep(Template& level) {
  Template& points = Points(Paths(level)[0]);
  if (points.size() < 2) throw TemplateError("/paths/0/points", "the first path needs at least two control points");
  // Returned by value because Extend and RemoveHead need the step as it was before they move any
  // point. It may be zero or negative; nothing here requires the points to run forward.
  const double step = points[1][2].get<double>() - points[0][2].get<double>();
  return {&points, step};
}

double Y(const Template& point) { return point[1].get<double>(); }
double Z(const Template& point) { return point[2].get<double>(); }

// The shortest decimal that reads back as the same float, so curve positions do not print float noise.
double Tidy(float value) {
  // Prints the float in its shortest form and reads the digits as a double: 0.1F widened directly
  // would be 0.10000000149011612, and this way it is 0.1.
  std::array<char, 32> text{};
  const auto written = std::to_chars(text.data(), text.data() + text.size(), value);
  double tidy = static_cast<double>(value);
  std::from_chars(text.data(), written.ptr, tidy);
  return tidy;
}

// Returns a reference into the level, so callers change the template itself.
Template& GateBlocks(Template& level, std::size_t gate) {
  const std::string p = At("/gates", gate);
  if (!level.contains("gates")) throw TemplateError(p, "no such gate (the level has no /gates)");
  Template& gates = level["gates"];
  if (!gates.is_array()) throw TemplateError("/gates", "expected an array of gate groups");
  if (gate >= gates.size()) {
    throw TemplateError(p, "no such gate (the level has " + std::to_string(gates.size()) + ")");
  }
  Template& group = gates[gate];
  if (!group.is_object()) throw TemplateError(p, "expected a gate object");
  // A group without blocks gets an empty array, whereas a missing group is an error: groups are
  // only edited here, not created.
  if (!group.contains("blocks")) group["blocks"] = Template::array();
  Template& blocks = group["blocks"];
  if (!blocks.is_array()) throw TemplateError(p + "/blocks", "expected an array of blocks");
  return blocks;
}

const char* KindName(BlockKind kind) { return kind == BlockKind::Adder ? "adder" : "subtracter"; }

// Takes the value from the game's own rule and passes in this generator, so the caller's seed
// decides the result.
int RandomValue(BlockKind kind, engine::Random& random) {
  const auto type = kind == BlockKind::Adder ? InteractableTypes::Adder : InteractableTypes::Subtracter;
  return InteractableParentBehaviour::GetRandomValue(type, [&random](int lo, int hi) { return random.Range(lo, hi); });
}

Template Block(BlockKind kind, int value) { return Template{{"kind", KindName(kind)}, {"value", value}}; }

// Parsing ------------------------------------------------------------------------

std::string_view Trim(std::string_view s) {
  // The carriage return is in the set because getline leaves it on lines that end in CRLF.
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

// from_chars knows no leading plus, so one is removed first; the rest must then be consumed
// completely. "+1.5" gives 1.5, while "1.5m", "inf" and empty text give nothing.
std::optional<double> ParseDouble(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// Follows the same rules for whole numbers, with the range set by Int: "3000000000" is refused for
// a 32-bit int and taken for long long.
template <typename Int>
std::optional<Int> ParseInteger(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  Int value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// One index of a face corner: 1-based, or negative counting back from the last element read so far.
std::size_t ResolveIndex(std::string_view text, std::size_t count, const char* what, std::size_t line) {
  const auto value = ParseInteger<long long>(text);
  if (!value || *value == 0) {
    throw ObjError(line, "expected a non-zero " + std::string(what) + " index, got '" + std::string(text) + "'");
  }
  const long long n = static_cast<long long>(count);
  // With 5 elements read, "1" gives 0, "5" gives 4, "-1" gives 4 and "-5" gives 0, while "6" and
  // "-6" are out of range. The count is the one at this line of the file, so a face cannot refer
  // to elements defined after it.
  const long long resolved = *value > 0 ? *value - 1 : n + *value;
  if (resolved < 0 || resolved >= n) {
    throw ObjError(line, std::string(what) + " index " + std::string(text) + " is out of range (" +
                             std::to_string(count) + " defined so far)");
  }
  return static_cast<std::size_t>(resolved);
}

// Cells of a grid with cells as wide as the spacing, for finding kept vertices near a new one.
struct CellKey {
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t z = 0;
  bool operator==(const CellKey&) const = default;
};
// Folds in the coordinates one after another in unsigned arithmetic, where overflow wraps. Equal
// keys hash alike, as the map needs; cells that collide are told apart by operator==.
struct CellHash {
  std::size_t operator()(const CellKey& k) const {
    std::uint64_t h = 1469598103934665603ULL;
    for (const std::int64_t v : {k.x, k.y, k.z}) h = (h ^ static_cast<std::uint64_t>(v)) * 1099511628211ULL;
    return static_cast<std::size_t>(h);
  }
};
// Uses floor and not truncation, so the cells around zero are as wide as the others: with size
// 0.5, 0.2 falls in cell 0 and -0.2 in cell -1. The clamp keeps the cast in range when a large
// coordinate meets a tiny size, and leaves room for the neighbour offsets.
std::int64_t Cell(double coordinate, double size) {
  const double c = std::floor(coordinate / size);
  constexpr double limit = 1e15;
  return static_cast<std::int64_t>(std::clamp(c, -limit, limit));
}

// Stays squared to save the root; callers compare it with a squared spacing or with another
// squared distance.
double Distance2(const Point& a, const Point& b) {
  const double dx = a.x - b.x;
  const double dy = a.y - b.y;
  const double dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

// Used twice: by the command before it reads the file, and by CreateStack for callers that pass a
// level directly.
void CheckStackLogs(int logs) {
  if (logs < MinStackLogs || logs > MaxStackLogs) {
    throw ArgumentError("COUNT", "expected " + std::to_string(MinStackLogs) + " to " + std::to_string(MaxStackLogs) +
                                     " logs (at least the log upgrade bound), got " + std::to_string(logs));
  }
}

}  // namespace

// Track edits -----------------------------------------------------------------------

void CreateStack(Template& level, int logs) {
  CheckStackLogs(logs);
  if (level.contains("stack") && !level["stack"].is_object()) throw TemplateError("/stack", "expected an object");
  // Creates the stack object when it is missing and keeps its other members when it exists.
  level["stack"]["logs"] = logs;
}

// Lays every path out as a zigzag at x 0: z 10, upper 5, lower 0 and count 3 give (0,0,0),
// (0,5,10), (0,0,20). A path with more than count points keeps its number of points and is laid
// out as well.
void Organise(Template& level, double z, double upper, double lower, int count, std::ostream& log) {
  Template& paths = Paths(level);
  // The paths have been checked by now, so a broken level throws even when a negative count asks
  // for no change.
  if (count < 0) return;
  const auto wanted = static_cast<std::size_t>(count);
  for (Template& path : paths) {
    Template& points = Points(path);
    if (points.size() < wanted) {
      log << "NotEnough\n";
      // A copy, because push_back can move the array's storage while the loop runs. The copied
      // coordinates do not last, since the loop below rewrites each point; only the number of
      // points matters.
      const Template first = points[0];
      while (points.size() < wanted) points.push_back(first);
    }
    for (std::size_t j = 0; j < points.size(); ++j) {
      points[j] = ToJson({0.0, j % 2 == 1 ? upper : lower, static_cast<double>(j) * z});
    }
  }
}

void SetY(Template& level, double y, bool fromUpper) {
  for (Template& path : Paths(level)) {
    Template& points = Points(path);
    for (std::size_t j = 0; j < points.size(); ++j) {
      // Odd points are the ones Organise puts at its upper height. The chosen points keep their z
      // and lose their x.
      if ((j % 2 == 1) == fromUpper) points[j] = ToJson({0.0, y, Z(points[j])});
    }
  }
}

void SetZ(Template& level, double z) {
  for (Template& path : Paths(level)) {
    Template& points = Points(path);
    // Computed from the index and not from the old z, so point 0 always lands at z 0.
    for (std::size_t j = 0; j < points.size(); ++j) points[j] = ToJson({0.0, Y(points[j]), static_cast<double>(j) * z});
  }
}

void Extend(Template& level, std::size_t index, double z, double y, std::ostream& log) {
  auto [pointsPtr, step] = FirstPathStep(level);
  Template& points = *pointsPtr;
  // The edit needs a point before INDEX and one after it: with 5 points, 1 to 3 are allowed.
  if (index < 1 || index + 1 >= points.size()) {
    throw ArgumentError("INDEX", "expected 1 to " + std::to_string(points.size() - 2) + " (the first path has " +
                                     std::to_string(points.size()) + " control points), got " + std::to_string(index));
  }
  // The second round starts from the z the first one wrote, so the order matters. With z 0, 10,
  // 20, 30, 40, index 2 and a gap of 25, the two points go to 35 and 60.
  for (const std::size_t k : {index, index + 1}) {
    const double zPos = Z(points[k - 1]) + z;
    log << "Carpma " << z << "\n";
    log << "Zpos " << zPos << "\n";
    log << "Actual Index " << k << "\n";
    // Of two neighbouring indices exactly one is even, so one point gets the new height and the
    // other keeps its own.
    points[k] = ToJson({0.0, k % 2 == 0 ? y : Y(points[k]), zPos});
  }
  // Each later point follows the one just moved by the old first step, so point 4 of that example
  // goes to 60 + 10 = 70.
  for (std::size_t k = index + 2; k < points.size(); ++k) {
    points[k] = ToJson({0.0, Y(points[k]), Z(points[k - 1]) + step});
    log << "CpIndex " << k << "\n";
  }
}

void RemoveHead(Template& level) {
  auto [pointsPtr, step] = FirstPathStep(level);
  // No point is removed; the whole path shifts, so z 0, 10, 20 becomes -10, 0, 10. The step was
  // taken beforehand, so moving point 0 does not affect the others.
  for (Template& point : *pointsPtr) point = ToJson({0.0, Y(point), Z(point) - step});
}

// Moves the jump points the level already has and does not add or remove any. With 3 raised points
// and 2 entries it places 2 and counts 1 missing; entries left over stay unchanged.
JumpPointCount SetJumpPoints(Template& level) {
  const Template& points = Points(Paths(level)[0]);
  std::vector<glm::vec3> controlPoints;
  for (const Template& point : points) {
    controlPoints.emplace_back(point[0].get<float>(), point[1].get<float>(), point[2].get<float>());
  }
  const engine::Spline spline(controlPoints);
  if (!spline.IsValid()) {
    throw TemplateError("/paths/0/points", "the control points do not make a curve (" + spline.Error() + ")");
  }
  // Stands in for a missing jumpPoints member, so each raised point counts as missing. Reading the
  // level with [] instead would add the member.
  Template empty = Template::array();
  Template* jumps = &empty;
  if (level.contains("jumpPoints")) {
    jumps = &level["jumpPoints"];
    if (!jumps->is_array()) throw TemplateError("/jumpPoints", "expected an array of jump points");
    // Checked before anything moves, so the loop below can erase and set members without testing.
    for (std::size_t i = 0; i < jumps->size(); ++i) {
      if (!(*jumps)[i].is_object()) throw TemplateError(At("/jumpPoints", i), "expected a jump point object");
    }
  }
  JumpPointCount count;
  // Point 0 is left out even when it is raised.
  for (std::size_t i = 1; i < points.size(); ++i) {
    if (Y(points[i]) <= 0.0) continue;
    if (count.placed == jumps->size()) {
      ++count.missing;
      continue;
    }
    // The lead is taken off the distance along the curve, so the place lies on the curve ahead of
    // the raised point and is then lifted straight up.
    const float distance = spline.DistanceOfControlPoint(i) - JumpPointLead;
    const glm::vec3 at = spline.PositionByDistance(distance, engine::SplineSpace::Local) +
                         glm::vec3(0.0F, JumpPointRaise, 0.0F);
    Template& jump = (*jumps)[count.placed++];
    // Afterwards the entry gives its place by position alone; its other members are kept.
    jump.erase("path");
    jump.erase("distance");
    jump["position"] = Template::array({Tidy(at.x), Tidy(at.y), Tidy(at.z)});
  }
  return count;
}

// Gate groups ----------------------------------------------------------------------

void AddGateBlock(Template& level, std::size_t gate, BlockKind kind, int value) {
  if (value <= 0) throw ArgumentError("VALUE", "expected a positive value, got " + std::to_string(value));
  // Blocks are listed bottom up, so the new one goes on top, at the end where RemoveGateBlock
  // takes one away.
  GateBlocks(level, gate).push_back(Block(kind, value));
}

void RemoveGateBlock(Template& level, std::size_t gate) {
  Template& blocks = GateBlocks(level, gate);
  if (blocks.empty()) throw TemplateError(At("/gates", gate) + "/blocks", "the group has no block to remove");
  blocks.erase(blocks.size() - 1);
}

void RandomGate(Template& level, std::size_t gate, int size, std::uint64_t seed) {
  if (size < 1 || size > MaxRandomGateBlocks) {
    throw ArgumentError("SIZE", "expected 1 to " + std::to_string(MaxRandomGateBlocks) + " blocks, got " +
                                    std::to_string(size));
  }
  Template& blocks = GateBlocks(level, gate);
  blocks = Template::array();
  // A fresh generator per call makes the result depend only on the size and the seed. The size was
  // checked before the old blocks were dropped.
  engine::Random random(seed);
  for (int i = 0; i < size; ++i) {
    // The kind is drawn before the value; swapping the two draws would give other blocks for the
    // same seed.
    const BlockKind kind = random.Range(0, 2) == 0 ? BlockKind::Adder : BlockKind::Subtracter;
    blocks.push_back(Block(kind, RandomValue(kind, random)));
  }
}

// Empties the group but leaves it in place, so the indices of later groups do not change.
void ResetGate(Template& level, std::size_t gate) { GateBlocks(level, gate) = Template::array(); }

// Keeps the number and kinds of the blocks. Only adders and subtracters draw from the generator,
// so a multiplier between them does not shift the values that follow.
void RerollGate(Template& level, std::size_t gate, std::uint64_t seed) {
  Template& blocks = GateBlocks(level, gate);
  engine::Random random(seed);
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    const std::string p = At(At("/gates", gate) + "/blocks", b);
    if (!blocks[b].is_object()) throw TemplateError(p, "expected a block object");
    // A block without a kind gives a null value here, which the string test below refuses.
    const Template& kind = blocks[b].contains("kind") ? blocks[b]["kind"] : Template();
    if (!kind.is_string()) throw TemplateError(p + "/kind", "missing the block's kind");
    const std::string name = kind.get<std::string>();
    if (name == "adder" || name == "subtracter") {
      blocks[b]["value"] = RandomValue(name == "adder" ? BlockKind::Adder : BlockKind::Subtracter, random);
    } else if (name != "multiplier" && name != "divider") {
      throw TemplateError(p + "/kind", "expected \"adder\", \"subtracter\", \"multiplier\" or \"divider\"");
    }
  }
}

// Mesh to path ---------------------------------------------------------------------

ObjMesh ReadObj(std::istream& in) {
  ObjMesh mesh;
  // The sub-mesh being filled. It is stored only once it has faces, so SUBMESH counts the o and g
  // groups that have some, and faces ahead of the first group line form a sub-mesh of their own.
  ObjMesh::SubMesh current;
  // Texture coordinates and normals are only counted: faces need the limits to check their
  // indices, but the values are not used.
  std::size_t texCoords = 0;
  std::size_t normals = 0;
  std::string text;
  for (std::size_t line = 1; std::getline(in, text); ++line) {
    std::string_view content = text;
    if (const auto hash = content.find('#'); hash != std::string_view::npos) content = content.substr(0, hash);
    // The words point into text and are valid only until the next getline, so what is kept must be
    // copied.
    const std::vector<std::string_view> words = engine::SplitWords(Trim(content));
    if (words.empty()) continue;
    // Statements other than v, vt, vn, o, g and f match no branch and are passed over.
    const std::string_view statement = words[0];
    if (statement == "v") {
      // Values after the third coordinate, such as a weight, are ignored.
      if (words.size() < 4) throw ObjError(line, "a vertex needs three coordinates");
      std::array<double, 3> xyz{};
      for (std::size_t k = 0; k < 3; ++k) {
        const auto value = ParseDouble(words[k + 1]);
        if (!value) throw ObjError(line, "expected a number, got '" + std::string(words[k + 1]) + "'");
        xyz[k] = *value;
      }
      mesh.vertices.push_back({xyz[0], xyz[1], xyz[2]});
    } else if (statement == "vt") {
      ++texCoords;
    } else if (statement == "vn") {
      ++normals;
    } else if (statement == "o" || statement == "g") {
      if (!current.indices.empty()) mesh.subMeshes.push_back(std::move(current));
      // A moved-from object has no defined content, so it is reset explicitly. A group that got no
      // faces is simply overwritten.
      current = {};
      if (words.size() > 1) current.name = std::string(words[1]);
    } else if (statement == "f") {
      if (words.size() < 4) throw ObjError(line, "a face needs at least three corners");
      std::vector<std::size_t> corners;
      for (std::size_t c = 1; c < words.size(); ++c) {
        // A corner is v, v/vt, v//vn or v/vt/vn. In "7//3" the vertex is 7, the rest is "/3", vt
        // is empty and skipped, and the normal is 3.
        const std::string_view corner = words[c];
        const auto slash1 = corner.find('/');
        corners.push_back(ResolveIndex(corner.substr(0, slash1), mesh.vertices.size(), "vertex", line));
        if (slash1 == std::string_view::npos) continue;
        const std::string_view rest = corner.substr(slash1 + 1);
        const auto slash2 = rest.find('/');
        const std::string_view vt = rest.substr(0, slash2);
        if (slash2 == std::string_view::npos) {
          // An empty vt is allowed only when a second slash follows, so "7/" is refused here.
          ResolveIndex(vt, texCoords, "texture coordinate", line);
          continue;
        }
        if (!vt.empty()) ResolveIndex(vt, texCoords, "texture coordinate", line);
        ResolveIndex(rest.substr(slash2 + 1), normals, "normal", line);
      }
      // Splits the face into a fan around its first corner: corners a, b, c, d give the triangles
      // a b c and a c d.
      for (std::size_t c = 1; c + 1 < corners.size(); ++c) {
        current.indices.insert(current.indices.end(), {corners[0], corners[c], corners[c + 1]});
      }
    }
  }
  if (in.bad()) throw ObjError(0, "read failed");
  // The last group has no group line after it, so it is stored here.
  if (!current.indices.empty()) mesh.subMeshes.push_back(std::move(current));
  return mesh;
}

std::vector<Point> MeshPathPoints(const ObjMesh& mesh, std::size_t subMesh, const Point& start, double minSpacing,
                                  std::ostream& log) {
  // Thins the vertices in face order: one is kept if it lies at least minSpacing from all those
  // kept before it. At spacing 0.5, x values 0, 0.3, 0.6 keep 0 and 0.6, because the dropped 0.3
  // blocks nothing. Another face order can keep other vertices.
  log << "Sub Mesh Count " << mesh.subMeshes.size() << "\n";
  if (subMesh >= mesh.subMeshes.size()) {
    throw ArgumentError("SUBMESH", "no sub-mesh " + std::to_string(subMesh) + " (the file has " +
                                       std::to_string(mesh.subMeshes.size()) + ")");
  }
  // Written as a negated comparison so that NaN is refused too.
  if (!(minSpacing > 0.0) || !std::isfinite(minSpacing)) {
    throw ArgumentError("MIN_SPACING", "expected a positive spacing");
  }
  const std::vector<std::size_t>& indices = mesh.subMeshes[subMesh].indices;
  log << "Sub mesh indices " << indices.size() << "\n";

  std::vector<Point> kept;
  std::unordered_set<std::size_t> seen;
  std::unordered_map<CellKey, std::vector<std::size_t>, CellHash> grid;
  const double spacing2 = minSpacing * minSpacing;
  for (const std::size_t index : indices) {
    // Triangles share vertices, so an index comes up repeatedly; only its first use counts.
    if (!seen.insert(index).second) continue;
    const Point& p = mesh.vertices[index];
    const CellKey cell{Cell(p.x, minSpacing), Cell(p.y, minSpacing), Cell(p.z, minSpacing)};
    bool tooClose = false;
    // Cells are as wide as the spacing, so a vertex that is too close lies at most one cell away
    // on each axis. These 27 cells are enough, and the search stops at the first hit.
    for (std::int64_t dx = -1; dx <= 1 && !tooClose; ++dx) {
      for (std::int64_t dy = -1; dy <= 1 && !tooClose; ++dy) {
        for (std::int64_t dz = -1; dz <= 1 && !tooClose; ++dz) {
          const auto found = grid.find({cell.x + dx, cell.y + dy, cell.z + dz});
          if (found == grid.end()) continue;
          // The comparison is strict: a vertex exactly minSpacing away is kept.
          tooClose = std::any_of(found->second.begin(), found->second.end(),
                                 [&](std::size_t k) { return Distance2(kept[k], p) < spacing2; });
        }
      }
    }
    if (tooClose) continue;
    // Records the index that p gets on the next line, so the two must stay in this order.
    grid[cell].push_back(kept.size());
    kept.push_back(p);
  }
  // Orders by straight distance from start, not along the mesh; ties keep their face order. The
  // indices in the grid no longer fit after this, so it must not be used from here on.
  std::stable_sort(kept.begin(), kept.end(),
                   [&start](const Point& a, const Point& b) { return Distance2(a, start) < Distance2(b, start); });
  return kept;
}

// The path goes last, so the edits that work on the first path do not touch it.
void AppendPath(Template& level, const std::vector<Point>& points) {
  Template list = Template::array();
  for (const Point& p : points) list.push_back(ToJson(p));
  Paths(level).push_back(Template{{"kind", "path"}, {"points", std::move(list)}});
}

// Files -------------------------------------------------------------------------------

Template ReadTemplateFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw FileError("cannot read " + file.string());
  std::stringstream text;
  // An empty file gets through to the parser as empty text and is reported there as invalid JSON.
  text << in.rdbuf();
  if (in.bad()) throw FileError("cannot read " + file.string());
  Template level;
  try {
    level = Template::parse(text.str());
  } catch (const Template::parse_error& e) {
    throw FileError(file.string() + " is not valid JSON (byte " + std::to_string(e.byte) + ")");
  }
  // The edits look up members by name, which needs an object at the top.
  if (!level.is_object()) throw FileError(file.string() + " is not a level template (expected a JSON object)");
  return level;
}

void WriteTemplateFile(const std::filesystem::path& file, const Template& level) {
  // The text is made before the temporary file exists, so a failure in dump leaves nothing behind.
  const std::string text = level.dump(2) + "\n";
  // The temporary file sits beside the target because rename cannot cross file systems. mkstemp
  // fills in the X places within temp, so the later calls use the real name.
  std::string temp = file.string() + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) throw FileError("cannot write beside " + file.string() + ": " + std::strerror(errno));
  auto fail = [&](const char* what) {
    // Read first, because close and unlink may change errno.
    const std::string reason = std::strerror(errno);
    ::close(fd);
    ::unlink(temp.c_str());
    throw FileError(std::string("cannot ") + what + " " + file.string() + ": " + reason);
  };
  // The new file keeps the old one's permissions (mkstemp makes it private).
  struct stat old {};
  // When there is no old file to ask, stat fails and the new one keeps its private mode.
  if (::stat(file.c_str(), &old) == 0 && ::fchmod(fd, old.st_mode & 07777) != 0) fail("keep the permissions of");
  std::size_t done = 0;
  while (done < text.size()) {
    // write may take only part of the text, so the loop goes on from what was accepted; a call
    // interrupted by a signal is repeated.
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("write");
    }
    done += static_cast<std::size_t>(n);
  }
  // The data is flushed before the rename, so that a crash does not leave the file's name on
  // incomplete content.
  if (::fsync(fd) != 0) fail("write");
  // Handled without fail(), which would close the descriptor a second time.
  if (::close(fd) != 0) {
    const std::string reason = std::strerror(errno);
    ::unlink(temp.c_str());
    throw FileError("cannot write " + file.string() + ": " + reason);
  }
  // The rename swaps the files in one step: a reader opens either the whole old template or the
  // whole new one.
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    const std::string reason = std::strerror(errno);
    ::unlink(temp.c_str());
    throw FileError("cannot replace " + file.string() + ": " + reason);
  }
}

// Commands ------------------------------------------------------------------------------

const char* AuthoringUsage() {
  return "  create-stack FILE COUNT [--mesh]  the stack's chain gets COUNT logs (20..500); --mesh is accepted and\n"
         "               ignored: the template has no per-log renderer switch\n"
         "  organise FILE Z UPPER LOWER COUNT  every path: pad to COUNT points with copies of its first (prints\n"
         "               NotEnough), then point j = (0, UPPER if j is odd else LOWER, j*Z); negative COUNT: no change\n"
         "  set-y FILE Y FROM_UPPER  every path: odd points (FROM_UPPER true) or even ones (false) get height Y\n"
         "  set-z FILE Z  every path: point j = (0, its y, j*Z)\n"
         "  extend FILE INDEX Z Y  first path: points INDEX and INDEX+1 go Z beyond the one before (the even one at\n"
         "               height Y), later points one step (z1 - z0) beyond the one before\n"
         "  head-removed FILE  first path: every point moves back by one step (z1 - z0)\n"
         "  set-jump-points FILE  the file's jump points, in order, go 21 units before each point of the first path\n"
         "               (from index 1) above y 0, 8 units up\n"
         "  gate FILE G add adder|subtracter VALUE | remove | random SIZE SEED | reset | reroll SEED\n"
         "               edit the blocks of gate group G (bottom up): add or drop the top block, SIZE random blocks,\n"
         "               empty it (the level needs a block there again before it loads), new adder/subtracter values\n"
         "  mesh-path OBJFILE SUBMESH START_X START_Y START_Z FILE [MIN_SPACING]  append a path through the vertices\n"
         "               of sub-mesh SUBMESH (0-based o/g group) at least MIN_SPACING (0.5) apart, nearest START first\n";
}

namespace {

// One row of the command table. fileArgument serves only the error messages; each run function
// picks its file from args itself.
struct Command {
  const char* name;
  const char* arguments;
  // The argument that names the template file.
  std::size_t fileArgument;
  // Reads the command's arguments from args (args[0] is the name) and edits the file.
  std::function<void(const std::vector<std::string>& args, std::ostream& out)> run;
};

// This and the other argument readers index args without a bounds test, so NeedCount must run
// first.
double DoubleArg(const std::vector<std::string>& args, std::size_t i, const char* name) {
  const auto value = ParseDouble(args[i]);
  if (!value) throw ArgumentError(name, "expected a number, got '" + args[i] + "'");
  return *value;
}

int IntArg(const std::vector<std::string>& args, std::size_t i, const char* name) {
  const auto value = ParseInteger<int>(args[i]);
  if (!value) throw ArgumentError(name, "expected a whole number, got '" + args[i] + "'");
  return *value;
}

std::size_t IndexArg(const std::vector<std::string>& args, std::size_t i, const char* name) {
  const auto value = args[i].starts_with('-') ? std::nullopt : ParseInteger<std::size_t>(args[i]);
  if (!value) throw ArgumentError(name, "expected an index (0 or more), got '" + args[i] + "'");
  return *value;
}

// Reads the full 64 bits, so a seed may be larger than IntArg would take.
std::uint64_t SeedArg(const std::vector<std::string>& args, std::size_t i) {
  const auto value = args[i].starts_with('-') ? std::nullopt : ParseInteger<std::uint64_t>(args[i]);
  if (!value) throw ArgumentError("SEED", "expected a whole number 0 or more, got '" + args[i] + "'");
  return *value;
}

// Only these two lower-case words are taken; "1", "yes" and "True" are refused.
bool BoolArg(const std::vector<std::string>& args, std::size_t i, const char* name) {
  if (args[i] == "true") return true;
  if (args[i] == "false") return false;
  throw ArgumentError(name, "expected true or false, got '" + args[i] + "'");
}

// Thrown for a wrong number of arguments and answered with the command's usage line, whereas
// ArgumentError names one argument.
struct UsageError {
  std::string reason;
};

// Both bounds include the command name in args[0]: 3 to 3 means exactly two arguments after it.
void NeedCount(const std::vector<std::string>& args, std::size_t least, std::size_t most) {
  if (args.size() < least || args.size() > most) throw UsageError{"wrong number of arguments"};
}

// Reads FILE, applies edit to it and writes it back.
void EditFile(const std::string& file, const std::function<void(Template&)>& edit) {
  Template level = ReadTemplateFile(file);
  // Lines the edit logs come out before the write, so they do not prove that the file was changed.
  edit(level);
  WriteTemplateFile(file, level);
}

void RunGate(const std::vector<std::string>& args, std::ostream& /*out*/) {
  // Makes args[1] to args[3] readable; each operation then demands its exact count. All arguments
  // are checked before EditFile, so a bad one is reported without reading the template.
  NeedCount(args, 4, 6);
  const std::string& file = args[1];
  const std::size_t gate = IndexArg(args, 2, "G");
  const std::string& op = args[3];
  std::function<void(Template&)> edit;
  if (op == "add") {
    NeedCount(args, 6, 6);
    if (args[4] != "adder" && args[4] != "subtracter") {
      throw ArgumentError("KIND", "expected adder or subtracter, got '" + args[4] + "'");
    }
    const BlockKind kind = args[4] == "adder" ? BlockKind::Adder : BlockKind::Subtracter;
    const int value = IntArg(args, 5, "VALUE");
    if (value <= 0) throw ArgumentError("VALUE", "expected a positive value, got " + args[5]);
    // Captured by value, because kind and value are out of scope by the time EditFile calls the
    // edit.
    edit = [=](Template& level) { AddGateBlock(level, gate, kind, value); };
  } else if (op == "remove") {
    NeedCount(args, 4, 4);
    edit = [=](Template& level) { RemoveGateBlock(level, gate); };
  } else if (op == "random") {
    NeedCount(args, 6, 6);
    const int size = IntArg(args, 4, "SIZE");
    const std::uint64_t seed = SeedArg(args, 5);
    // The same bounds as in RandomGate, tested here ahead of the file access.
    if (size < 1 || size > MaxRandomGateBlocks) {
      throw ArgumentError("SIZE", "expected 1 to " + std::to_string(MaxRandomGateBlocks) + " blocks, got " + args[4]);
    }
    edit = [=](Template& level) { RandomGate(level, gate, size, seed); };
  } else if (op == "reset") {
    NeedCount(args, 4, 4);
    edit = [=](Template& level) { ResetGate(level, gate); };
  } else if (op == "reroll") {
    NeedCount(args, 5, 5);
    const std::uint64_t seed = SeedArg(args, 4);
    edit = [=](Template& level) { RerollGate(level, gate, seed); };
  } else {
    throw ArgumentError("operation", "expected add, remove, random, reset or reroll, got '" + op + "'");
  }
  EditFile(file, edit);
}

void RunMeshPath(const std::vector<std::string>& args, std::ostream& out) {
  NeedCount(args, 7, 8);
  const std::string& objFile = args[1];
  const std::size_t subMesh = IndexArg(args, 2, "SUBMESH");
  const Point start{DoubleArg(args, 3, "START_X"), DoubleArg(args, 4, "START_Y"), DoubleArg(args, 5, "START_Z")};
  const std::string& file = args[6];
  const double spacing = args.size() > 7 ? DoubleArg(args, 7, "MIN_SPACING") : 0.5;
  // args[7] exists whenever this throws, since the default spacing passes the test.
  if (spacing <= 0.0) throw ArgumentError("MIN_SPACING", "expected a positive spacing, got " + args[7]);

  std::ifstream in(objFile, std::ios::binary);
  if (!in) throw FileError("cannot read " + objFile);
  ObjMesh mesh;
  try {
    mesh = ReadObj(in);
  } catch (const ObjError& e) {
    // RunAuthoringCommand has no handler for ObjError itself, so it is converted here, where the
    // OBJ file's name is known.
    throw FileError(objFile + ":" + std::to_string(e.line) + ": " + e.what());
  }
  std::vector<Point> points;
  try {
    points = MeshPathPoints(mesh, subMesh, start, spacing, out);
  } catch (const ArgumentError& e) {
    // As an ArgumentError this would be reported against the template file. Rewrapping names the
    // OBJ file and changes the exit code from 2 to 1.
    throw FileError(objFile + ": SUBMESH " + args[2] + ": " + e.what());
  }
  // Paths() would accept a single point, so the minimum of two is enforced here.
  if (points.size() < 2) {
    throw FileError(objFile + ": sub-mesh " + args[2] + " keeps " + std::to_string(points.size()) +
                    " of its vertices at MIN_SPACING apart; a path needs two");
  }
  EditFile(file, [&](Template& level) { AppendPath(level, points); });
}

const std::vector<Command>& Commands() {
  // Built once, on the first call. The file argument is 1 except for mesh-path, where args[1] is
  // the OBJ file and the template is args[6].
  static const std::vector<Command> commands{
      {"create-stack", "FILE COUNT [--mesh]", 1,
       [](const std::vector<std::string>& args, std::ostream&) {
         NeedCount(args, 3, 4);
         if (args.size() == 4 && args[3] != "--mesh") throw ArgumentError(args[3], "unknown option");
         const int count = IntArg(args, 2, "COUNT");
         CheckStackLogs(count);
         EditFile(args[1], [count](Template& level) { CreateStack(level, count); });
       }},
      {"organise", "FILE Z UPPER LOWER COUNT", 1,
       [](const std::vector<std::string>& args, std::ostream& out) {
         NeedCount(args, 6, 6);
         const double z = DoubleArg(args, 2, "Z");
         const double upper = DoubleArg(args, 3, "UPPER");
         const double lower = DoubleArg(args, 4, "LOWER");
         const int count = IntArg(args, 5, "COUNT");
         // Organise pads each path up to COUNT and has no upper bound of its own. A negative COUNT
         // passes, and the file is then written back with its points unchanged.
         if (count > MaxOrganisePoints) {
           throw ArgumentError("COUNT", "expected at most " + std::to_string(MaxOrganisePoints) + " points, got " +
                                            args[5]);
         }
         EditFile(args[1], [&](Template& level) { Organise(level, z, upper, lower, count, out); });
       }},
      {"set-y", "FILE Y FROM_UPPER", 1,
       [](const std::vector<std::string>& args, std::ostream&) {
         NeedCount(args, 4, 4);
         const double y = DoubleArg(args, 2, "Y");
         const bool fromUpper = BoolArg(args, 3, "FROM_UPPER");
         EditFile(args[1], [&](Template& level) { SetY(level, y, fromUpper); });
       }},
      {"set-z", "FILE Z", 1,
       [](const std::vector<std::string>& args, std::ostream&) {
         NeedCount(args, 3, 3);
         const double z = DoubleArg(args, 2, "Z");
         EditFile(args[1], [&](Template& level) { SetZ(level, z); });
       }},
      {"extend", "FILE INDEX Z Y", 1,
       [](const std::vector<std::string>& args, std::ostream& out) {
         NeedCount(args, 5, 5);
         const std::size_t index = IndexArg(args, 2, "INDEX");
         const double z = DoubleArg(args, 3, "Z");
         const double y = DoubleArg(args, 4, "Y");
         EditFile(args[1], [&](Template& level) { Extend(level, index, z, y, out); });
       }},
      {"head-removed", "FILE", 1,
       [](const std::vector<std::string>& args, std::ostream&) {
         NeedCount(args, 2, 2);
         EditFile(args[1], [](Template& level) { RemoveHead(level); });
       }},
      {"set-jump-points", "FILE", 1,
       [](const std::vector<std::string>& args, std::ostream& out) {
         NeedCount(args, 2, 2);
         // Filled inside the edit and printed after EditFile returns, so the counts appear only
         // once the file has been written.
         JumpPointCount count;
         EditFile(args[1], [&](Template& level) { count = SetJumpPoints(level); });
         out << "placed " << count.placed << " jump points, " << count.missing << " missing\n";
       }},
      {"gate", "FILE G add adder|subtracter VALUE | remove | random SIZE SEED | reset | reroll SEED", 1, RunGate},
      {"mesh-path", "OBJFILE SUBMESH START_X START_Y START_Z FILE [MIN_SPACING]", 6, RunMeshPath},
  };
  return commands;
}

}  // namespace

// Returns nullopt when args name none of these commands, which leaves the caller free to handle
// them otherwise. A known command gives 0 for success, 1 for a problem with a file or its content,
// and 2 for wrong arguments.
std::optional<int> RunAuthoringCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return std::nullopt;
  const auto command = std::find_if(Commands().begin(), Commands().end(),
                                    [&](const Command& c) { return args[0] == c.name; });
  if (command == Commands().end()) return std::nullopt;
  const std::string prefix = std::string("levelgen ") + command->name + ": ";
  // Stays empty when too few arguments were given; such a call ends as a UsageError, whose message
  // does not use it.
  const std::string file = command->fileArgument < args.size() ? args[command->fileArgument] : std::string();
  try {
    command->run(args, out);
    return 0;
  } catch (const UsageError& e) {
    err << prefix << e.reason << " (usage: levelgen " << command->name << " " << command->arguments << ")\n";
    return 2;
  } catch (const ArgumentError& e) {
    err << prefix << file << ": " << e.argument << ": " << e.what() << "\n";
    return 2;
  } catch (const TemplateError& e) {
    err << prefix << file << " at " << e.pointer << ": " << e.what() << "\n";
    return 1;
  } catch (const FileError& e) {
    err << prefix << e.what() << "\n";
    return 1;
  } catch (const Template::exception& e) {
    // Catches what the JSON library throws beyond the explicit checks; parse errors have already
    // become a FileError in ReadTemplateFile.
    err << prefix << file << ": " << e.what() << "\n";
    return 1;
  }
}

}  // namespace levelgen

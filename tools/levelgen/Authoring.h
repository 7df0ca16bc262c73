#pragma once
// levelgen's authoring commands: edits of a level template file.
//
// The edits are functions over a parsed template (nlohmann::ordered_json, so
// keys keep their order); they throw TemplateError naming the JSON pointer at
// fault and print their progress lines to a stream. RunAuthoringCommand reads
// the file, applies one edit to a copy and writes the file back atomically, so
// a failed command leaves the file as it was.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace levelgen {

using Template = nlohmann::ordered_json;

/// A value of the template that the edit cannot work with: its JSON pointer and why.
struct TemplateError : std::runtime_error {
  TemplateError(std::string at, const std::string& reason) : std::runtime_error(reason), pointer(std::move(at)) {}
  std::string pointer;
};

/// A bad command-line value: the argument's name (as in the usage text) and why.
struct ArgumentError : std::runtime_error {
  ArgumentError(std::string name, const std::string& reason) : std::runtime_error(reason), argument(std::move(name)) {}
  std::string argument;
};

/// A line of an OBJ file that cannot be read: its 1-based number and why.
struct ObjError : std::runtime_error {
  ObjError(std::size_t at, const std::string& reason) : std::runtime_error(reason), line(at) {}
  std::size_t line;
};

/// A file that cannot be read, parsed or written; the message names the file.
struct FileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Point {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  bool operator==(const Point&) const = default;
};

/// Fewest and most logs create-stack accepts (the fewest is the log upgrade bound).
inline constexpr int MinStackLogs = 20;
inline constexpr int MaxStackLogs = 500;
/// Most control points organise pads a path to, and most blocks a random gate group gets.
inline constexpr int MaxOrganisePoints = 10000;
inline constexpr int MaxRandomGateBlocks = 64;
/// How far along the curve before a crest set-jump-points places a jump point, and how far above it.
inline constexpr float JumpPointLead = 21.0F;
inline constexpr float JumpPointRaise = 8.0F;

// Track edits -----------------------------------------------------------------

/// Sets /stack/logs.
void CreateStack(Template& level, int logs);
/// Every path: pads it with copies of its first point up to count (printing "NotEnough"), then point j becomes
/// (0, j odd ? upper : lower, j * z). A negative count changes nothing.
void Organise(Template& level, double z, double upper, double lower, int count, std::ostream& log);
/// Every path: each point j with (j odd) == fromUpper gets (0, y, its z).
void SetY(Template& level, double y, bool fromUpper);
/// Every path: point j gets (0, its y, j * z).
void SetZ(Template& level, double z);
/// First path: points index and index + 1 go z beyond the point before each (the even one at height y),
/// every later point goes one step (z of point 1 - z of point 0) beyond the point before it.
void Extend(Template& level, std::size_t index, double z, double y, std::ostream& log);
/// First path: every point moves back by one step (z of point 1 - z of point 0) and to x = 0.
void RemoveHead(Template& level);

struct JumpPointCount {
  /// Jump points moved in front of a crest.
  std::size_t placed = 0;
  /// Crests left without a jump point because the file had too few.
  std::size_t missing = 0;
};
/// Moves the file's jump points, in order, to JumpPointLead before each control point of the first path (from
/// index 1) whose y is above 0, JumpPointRaise higher, as a `position`.
JumpPointCount SetJumpPoints(Template& level);

// Gate groups (/gates/G/blocks, bottom block first) -----------------------------

enum class BlockKind { Adder, Subtracter };

/// Puts a block of kind and value on top of the group.
void AddGateBlock(Template& level, std::size_t gate, BlockKind kind, int value);
/// Drops the group's top block.
void RemoveGateBlock(Template& level, std::size_t gate);
/// Replaces the group's blocks with size blocks of random kind and value.
void RandomGate(Template& level, std::size_t gate, int size, std::uint64_t seed);
/// Empties the group.
void ResetGate(Template& level, std::size_t gate);
/// New random values for the group's adders and subtracters; multipliers and dividers keep theirs.
void RerollGate(Template& level, std::size_t gate, std::uint64_t seed);

// Mesh to path ----------------------------------------------------------------

/// The positions and face groups of a Wavefront OBJ file.
struct ObjMesh {
  struct SubMesh {
    std::string name;
    /// Triangle corners (faces fanned into triangles) as 0-based indices into vertices.
    std::vector<std::size_t> indices;
  };
  std::vector<Point> vertices;
  /// The groups of faces in file order; an `o` or `g` statement starts a new one, and groups without faces
  /// are not counted.
  std::vector<SubMesh> subMeshes;
};
/// Reads `v` and `f` statements (indices v, v/vt, v//vn, v/vt/vn, negative ones counting back from the last
/// vertex) and the `o`/`g` groups; other statements are skipped.
ObjMesh ReadObj(std::istream& in);
/// The vertices a sub-mesh's faces use, in first-use order, without those closer than minSpacing to one kept
/// before, ordered by distance from start (nearest first). Prints the sub-mesh count and index count.
std::vector<Point> MeshPathPoints(const ObjMesh& mesh, std::size_t subMesh, const Point& start, double minSpacing,
                                  std::ostream& log);
/// Appends a path of kind "path" through points to /paths.
void AppendPath(Template& level, const std::vector<Point>& points);

// Files -------------------------------------------------------------------------

/// Reads and parses a template file (throws FileError).
Template ReadTemplateFile(const std::filesystem::path& file);
/// Writes a template with 2-space indentation and a trailing newline through a temporary file beside it and a
/// rename, so the old file stays whole if anything fails (throws FileError).
void WriteTemplateFile(const std::filesystem::path& file, const Template& level);

// Commands ----------------------------------------------------------------------

/// The usage lines of the authoring commands.
const char* AuthoringUsage();
/// Runs the authoring command args[0] with its arguments; std::nullopt when args[0] is not one of them, else
/// the exit code (0 done, 1 the file could not be read, edited or written, 2 a bad command line).
std::optional<int> RunAuthoringCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace levelgen

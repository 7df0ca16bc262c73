// The OBJ reader and the vertices mesh-path turns into a path.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Authoring.h"

namespace levelgen {
namespace {

ObjMesh Read(const std::string& text) {
  std::istringstream in(text);
  return ReadObj(in);
}

TEST(ReadObjTest, ReadsEveryCornerFormNegativeIndicesAndGroups) {
  const ObjMesh mesh = Read(
      "# a comment\n"
      "mtllib scene.mtl\n"
      "v 0 0 0\n"
      "v 1.5 0 0\r\n"
      "v 1 1e1 -2\n"
      "v 0 1 0 1.0\n"
      "vt 0 0\nvt 1 0\nvt 1 1\n"
      "vn 0 0 1\n"
      "f 1 2 3\n"                     // before any group: a sub-mesh of its own
      "o Track\n"
      "g Track_Surface\n"             // no faces in between: one group
      "usemtl Grass\n"
      "s off\n"
      "f 1/1 2/2 3/3 4/1\n"           // a quad: two triangles
      "f 2//1 3//1 4//1   # trailing comment\n"
      "g Rail\n"
      "f -4/-3/-1 -3/-2/-1 -1/-1/-1\n"
      "g Empty\n");
  // The vertex lines also cover a carriage return before the line end, an exponent (1e1 is 10) and
  // an optional fourth number, which is dropped.
  ASSERT_EQ(mesh.vertices.size(), 4U);
  EXPECT_EQ(mesh.vertices[1], (Point{1.5, 0, 0}));
  EXPECT_EQ(mesh.vertices[2], (Point{1, 10, -2}));
  // Only names that have faces count: the faces before any group, Track_Surface and Rail. The
  // object line "o Track" and the group Empty add no sub-mesh.
  ASSERT_EQ(mesh.subMeshes.size(), 3U);
  EXPECT_EQ(mesh.subMeshes[0].indices, (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(mesh.subMeshes[1].name, "Track_Surface");
  // The quad is split as a fan from its first corner, into 0 1 2 and 0 2 3. The face after it adds
  // 1 2 3 to the same sub-mesh.
  EXPECT_EQ(mesh.subMeshes[1].indices, (std::vector<std::size_t>{0, 1, 2, 0, 2, 3, 1, 2, 3}));
  EXPECT_EQ(mesh.subMeshes[2].name, "Rail");
  // Negative indices count back from the last vertex read: with four vertices, -4, -3 and -1
  // become 0, 1 and 3.
  EXPECT_EQ(mesh.subMeshes[2].indices, (std::vector<std::size_t>{0, 1, 3}));
}

TEST(ReadObjTest, BadInputNamesTheLine) {
  struct Case {
    const char* text;
    std::size_t line;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"v 0 0 0\nv 1 x 0\n", 2, "'x'"},
      {"v 0 0\n", 1, "three coordinates"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\n\nf 1 2 4\n", 5, "out of range"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf -4 1 2\n", 4, "out of range"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n", 4, "non-zero"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2\n", 4, "three corners"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/2 2 3\n", 4, "texture coordinate index 2"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//2 2//1 3//1\n", 5, "normal index 2"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1.5 2 3\n", 4, "'1.5'"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/ 2 3\n", 4, "texture coordinate"},
      {"v 0 0 nan\n", 1, "'nan'"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.text);
    try {
      Read(test.text);
      ADD_FAILURE() << "no error";
    } catch (const ObjError& e) {
      EXPECT_EQ(e.line, test.line);
      EXPECT_NE(std::string(e.what()).find(test.says), std::string::npos) << e.what();
    }
  }
}

TEST(MeshPathPointsTest, KeepsSpacedVerticesOfTheSubMeshNearestTheStartFirst) {
  // Sub-mesh 1 uses vertices 2..7; vertex 0 and 1 belong to sub-mesh 0 only.
  const ObjMesh mesh = Read(
      "v 100 0 0\nv 101 0 0\n"
      "v 0 0 30\nv 0 0 10\nv 0 0.3 10\nv 0 0 20\nv 0 0 0\nv 0 0 20.6\n"
      "o A\nf 1 2 1\n"
      "o B\nf 3 4 5\nf 6 7 8\nf 3 4 6\n");
  struct Case {
    Point start;
    double spacing;
    std::vector<Point> expected;
  };
  // The result runs outward from the start, so a start at z 40 gives the same five points as z -5
  // in reverse. With spacing 15 only z 10 and z 30 stay: z 0 and z 20 are 10 away from the first,
  // and z 20.6 is 9.4 away from the second.
  const std::vector<Case> cases = {
      // (0, 0.3, 10) is within 0.5 of (0, 0, 10), kept first; (0, 0, 20.6) is not within 0.5 of (0, 0, 20).
      {{0, 0, -5}, 0.5, {{0, 0, 0}, {0, 0, 10}, {0, 0, 20}, {0, 0, 20.6}, {0, 0, 30}}},
      {{0, 0, 40}, 0.5, {{0, 0, 30}, {0, 0, 20.6}, {0, 0, 20}, {0, 0, 10}, {0, 0, 0}}},
      {{0, 0, -5}, 0.1, {{0, 0, 0}, {0, 0, 10}, {0, 0.3, 10}, {0, 0, 20}, {0, 0, 20.6}, {0, 0, 30}}},
      {{0, 0, -5}, 15.0, {{0, 0, 10}, {0, 0, 30}}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.spacing);
    std::ostringstream log;
    EXPECT_EQ(MeshPathPoints(mesh, 1, test.start, test.spacing, log), test.expected);
    // The index count is three faces times three corners, 9, with repeats included, although
    // sub-mesh B uses only six different vertices.
    EXPECT_EQ(log.str(), "Sub Mesh Count 2\nSub mesh indices 9\n");
  }
  std::ostringstream log;
  EXPECT_THROW(MeshPathPoints(mesh, 2, {}, 0.5, log), ArgumentError);
}

TEST(MeshPathPointsTest, AppendsAPathOfKindPath) {
  Template level = Template::parse(R"({"paths": [{"kind": "booster", "points": [[0, 0, 0], [0, 0, 5]]}]})");
  AppendPath(level, {{1, 2, 3}, {4, 5, 6.5}});
  ASSERT_EQ(level["paths"].size(), 2U);
  EXPECT_EQ(level["paths"][1], Template::parse(R"({"kind": "path", "points": [[1.0, 2.0, 3.0], [4.0, 5.0, 6.5]]})"));
  Template none = Template::object();
  // AppendPath does not create a missing paths array; it throws.
  EXPECT_THROW(AppendPath(none, {{1, 2, 3}, {4, 5, 6}}), TemplateError);
}

}  // namespace
}  // namespace levelgen

/*
 * Checks the track meshes built along a spline by counting triangles and vertices, comparing
 * winding with normals, and measuring flat tracks whose coordinates are known in advance. A
 * generator takes its settings when built and replaces bad ones at that point; Generate then
 * returns a new mesh or refills one passed in. Straight, hilly and looped splines cover the
 * different shapes, and ExpectConsistent holds the rules that solid meshes share.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SplineTestShapes.h"
#include "engine/spline/TrackMeshGenerator.h"

namespace engine {
namespace {

// Runs straight along +z, so a vertex's z is its distance along the track. The middle point sits
// at 40 percent, which makes equal parameter steps unequal in distance: cross-sections spaced by
// parameter would miss the expected places.
Spline FlatTrack(float length) {
  return Spline(std::vector<glm::vec3>{{0, 0, 0}, {0, 0, 0.4F * length}, {0, 0, length}});
}

// Every triangle's winding agrees with its vertices' normals and no index runs past the vertices.
void ExpectConsistent(const TrackMesh& mesh) {
  // These sizes are asserted before the loop because it reads normals by vertex index. A fatal
  // failure ends this helper only; the calling test carries on.
  ASSERT_EQ(mesh.normals.size(), mesh.VertexCount());
  ASSERT_EQ(mesh.uvs.size(), mesh.VertexCount());
  ASSERT_EQ(mesh.indices.size() % 3, 0U);
  for (std::size_t t = 0; t < mesh.TriangleCount(); ++t) {
    const std::uint32_t ia = mesh.indices[3 * t];
    const std::uint32_t ib = mesh.indices[3 * t + 1];
    const std::uint32_t ic = mesh.indices[3 * t + 2];
    ASSERT_LT(std::max({ia, ib, ic}), mesh.VertexCount());
    const glm::vec3& a = mesh.positions[ia];
    // The cross product points to the side from which a, b, c run counter-clockwise. A triangle
    // without area gives NaN here, and since NaN is not greater than 0.99 it fails as well.
    const glm::vec3 face = glm::normalize(glm::cross(mesh.positions[ib] - a, mesh.positions[ic] - a));
    EXPECT_GT(glm::dot(face, mesh.normals[ia]), 0.99F) << "triangle " << t;
  }
}

TEST(TrackMeshGenerator, SolidTrackHasFourFacesPerStepAndTwoCaps) {
  const TrackMeshGenerator generator(TrackMeshSettings{.width = 8.0F, .thickness = 2.0F, .step = 1.0F});
  const TrackMesh mesh = generator.Generate(FlatTrack(100.0F));
  constexpr std::size_t kSections = 100;
  // Each step has four sides of two triangles and each cap adds two: 100 * 8 + 4 = 804. The 101
  // cross-sections hold 8 vertices each, two per side, so sides meeting at an edge can keep
  // different normals. The caps bring 8 more, 816 in all.
  EXPECT_EQ(mesh.TriangleCount(), kSections * 8 + 4);
  EXPECT_EQ(mesh.VertexCount(), (kSections + 1) * 8 + 8);
  ExpectConsistent(mesh);
}

TEST(TrackMeshGenerator, TopOfAFlatTrackFacesUpAndSpansTheWidth) {
  const TrackMeshGenerator generator(TrackMeshSettings{.width = 8.0F, .thickness = 2.0F, .step = 2.5F});
  const TrackMesh mesh = generator.Generate(FlatTrack(50.0F));
  // Each section starts with its top face: left, then right.
  constexpr std::size_t kSections = 20;
  // Fifty units in steps of 2.5 make 20 steps and 21 cross-sections, so v runs from 0 to 160
  // inclusive.
  for (std::size_t v = 0; v <= kSections * 8; v += 8) {
    SCOPED_TRACE(v);
    EXPECT_EQ(mesh.normals[v], glm::vec3(0, 1, 0));
    EXPECT_EQ(mesh.normals[v + 1], glm::vec3(0, 1, 0));
    EXPECT_NEAR(mesh.positions[v].x, -4.0F, 1e-5F);
    EXPECT_NEAR(mesh.positions[v + 1].x, 4.0F, 1e-5F);
    EXPECT_NEAR(mesh.positions[v].y, 0.0F, 1e-5F);
    // The second texture coordinate follows distance, one unit per 10 along the track: a vertex at
    // z = 25 has 2.5.
    EXPECT_NEAR(mesh.uvs[v].y, mesh.positions[v].z / 10.0F, 1e-4F);
  }
  const auto lowest = std::min_element(mesh.positions.begin(), mesh.positions.end(),
                                       [](const glm::vec3& a, const glm::vec3& b) { return a.y < b.y; });
  // The spline lies on the top surface and the whole thickness hangs below it.
  EXPECT_NEAR(lowest->y, -2.0F, 1e-5F);
}

TEST(TrackMeshGenerator, WindingMatchesNormalsOnHills) {
  const TrackMeshGenerator generator(TrackMeshSettings{.width = 12.0F, .thickness = 1.5F, .step = 3.0F});
  const TrackMesh mesh = generator.Generate(Spline(test::HillPoints(12)));
  EXPECT_FALSE(mesh.Empty());
  ExpectConsistent(mesh);
}

TEST(TrackMeshGenerator, RibbonWithoutThicknessIsTheTopSurfaceOnly) {
  const TrackMeshGenerator generator(TrackMeshSettings{.thickness = 0.0F, .step = 5.0F});
  const TrackMesh mesh = generator.Generate(FlatTrack(100.0F));
  // With no sides, underside or caps, each of the 20 steps is two triangles and each of the 21
  // cross-sections two vertices: 40 and 42.
  EXPECT_EQ(mesh.TriangleCount(), 20U * 2);
  EXPECT_EQ(mesh.VertexCount(), 21U * 2);
  for (const glm::vec3& n : mesh.normals) EXPECT_EQ(n, glm::vec3(0, 1, 0));
}

TEST(TrackMeshGenerator, ClosedLoopHasNoCaps) {
  std::vector<glm::vec3> points = test::ArcPoints(glm::vec3(0.0F), 30.0F, 6.2831853F, 13);
  points.pop_back();
  const Spline loop(points, true);
  const TrackMeshGenerator generator(TrackMeshSettings{.step = 2.0F});
  const TrackMesh mesh = generator.Generate(loop);
  // A leftover part of a step counts as a full section, hence the rounding up. A loop 188.5 long
  // would give 95 sections and 760 triangles, with no extra 4 for caps.
  const auto sections = static_cast<std::size_t>(std::ceil(loop.Length() / 2.0F));
  EXPECT_EQ(mesh.TriangleCount(), sections * 8);
  ExpectConsistent(mesh);
}

TEST(TrackMeshGenerator, WorldSpaceOutputIsTransformed) {
  Spline spline = FlatTrack(20.0F);
  // The matrix is filled column by column, so the last four values are the translation (5, 7, 9).
  // There is no rotation, and local and world vertices differ by just that offset.
  ASSERT_TRUE(spline.SetLocalToWorld(glm::mat4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 7, 9, 1)));
  const TrackMesh local = TrackMeshGenerator(TrackMeshSettings{}).Generate(spline);
  const TrackMesh world = TrackMeshGenerator(TrackMeshSettings{.space = SplineSpace::World}).Generate(spline);
  ASSERT_EQ(local.VertexCount(), world.VertexCount());
  EXPECT_EQ(world.positions[3], local.positions[3] + glm::vec3(5, 7, 9));
}

TEST(TrackMeshGenerator, InvalidSplineGivesAnEmptyMesh) {
  TrackMesh mesh = TrackMeshGenerator().Generate(FlatTrack(10.0F));
  ASSERT_FALSE(mesh.Empty());
  // Writes into a mesh that already holds a track. A failed build must empty it, or the old
  // geometry would pass for the new result.
  TrackMeshGenerator().Generate(Spline(std::vector<glm::vec3>{{1, 1, 1}}), mesh);
  EXPECT_TRUE(mesh.Empty());
  EXPECT_EQ(mesh.VertexCount(), 0U);
}

TEST(TrackMeshGenerator, OutOfRangeSettingsFallBackAndAreReported) {
  std::vector<std::string> messages;
  const TrackMeshGenerator generator(TrackMeshSettings{.width = -1.0F, .thickness = 0.5F, .step = 0.0F},
                                     [&](std::string_view m) { messages.emplace_back(m); });
  // Compared with a default-built settings object, so changing a default does not break the test.
  // The valid thickness of 0.5 must survive while its two bad neighbours are replaced.
  EXPECT_EQ(generator.Settings().width, TrackMeshSettings{}.width);
  EXPECT_EQ(generator.Settings().step, TrackMeshSettings{}.step);
  EXPECT_EQ(generator.Settings().thickness, 0.5F);
  // Both bad values share one message, which names each of them.
  ASSERT_EQ(messages.size(), 1U);
  EXPECT_THAT(messages[0], ::testing::HasSubstr("width"));
  EXPECT_THAT(messages[0], ::testing::HasSubstr("step"));
  EXPECT_EQ(generator.Error(), messages[0]);
}

}  // namespace
}  // namespace engine

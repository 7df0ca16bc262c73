// Spline queries on a level-sized track: 60 control points of rolling hills,
// 40 units apart, placed in the world by a turned and moved transform.
// Targets: nearest point <= 2 us, position or rotation by distance <= 0.2 us.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <glm/gtc/matrix_transform.hpp>
#include <random>
#include <vector>

#include "engine/spline/Spline.h"
#include "engine/spline/TrackMeshGenerator.h"

namespace {

using engine::Spline;
using engine::SplineSpace;

// Times spline queries, a rebuild and mesh generation on one fixed track. Inputs are generated
// before timing from fixed seeds, and the query loops walk through them in a ring of kQueries
// entries. Queries by distance all draw the same sequence, so their times can be compared
// directly. The input vectors must keep exactly kQueries elements, since the loops wrap by that
// constant and not by the vector's size.
constexpr std::size_t kQueries = 1024;

// The height alternates between 0 and 15 while x swings within 4 units of zero; j = 1 gives about
// (2.6, 15, 40). Sixty points reach z = 2360.
std::vector<glm::vec3> HillPoints(int count) {
  std::vector<glm::vec3> points;
  for (int j = 0; j < count; ++j) {
    const float x = 4.0F * std::sin(0.7F * static_cast<float>(j));
    points.emplace_back(x, (j % 2 == 1) ? 15.0F : 0.0F, 40.0F * static_cast<float>(j));
  }
  return points;
}

Spline MakeTrack() {
  Spline spline(HillPoints(60));
  // The product applies the rotation first, 0.4 radians about y, and then the translation.
  // Swapping the factors would also swing the offset around the origin. There is no scale, so
  // lengths are the same in both spaces.
  spline.SetLocalToWorld(glm::translate(glm::mat4(1.0F), glm::vec3(10.0F, -3.0F, 50.0F)) *
                         glm::rotate(glm::mat4(1.0F), 0.4F, glm::vec3(0.0F, 1.0F, 0.0F)));
  return spline;
}

// Distances spread over the track in a shuffled order, so the table search does not profit from locality.
std::vector<float> Distances(const Spline& spline) {
  // The fixed seed makes repeated runs of one build query the same distances.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> along(0.0F, spline.Length());
  std::vector<float> distances(kQueries);
  for (float& d : distances) d = along(random);
  return distances;
}

// World positions where a log can be: near the track, up to 20 units off it in any direction.
std::vector<glm::vec3> QueryPoints(const Spline& spline) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> offset(-20.0F, 20.0F);
  std::vector<glm::vec3> points;
  // Yields one point per distance, which keeps the result at kQueries elements. Each axis gets its
  // own offset, so a point can lie up to about 34.6 units (20 times the root of 3) from the
  // position it was sampled at.
  for (float d : Distances(spline)) {
    points.push_back(spline.PositionByDistance(d, SplineSpace::World) +
                     glm::vec3(offset(random), offset(random), offset(random)));
  }
  return points;
}

void BM_NearestPoint(benchmark::State& state) {
  const Spline spline = MakeTrack();
  const std::vector<glm::vec3> queries = QueryPoints(spline);
  std::size_t i = 0;
  for (auto _ : state) {
    // The queries are in world space, so the track's transform is part of the measured work.
    // DoNotOptimize keeps the otherwise unused result from being removed.
    benchmark::DoNotOptimize(spline.NearestPoint(queries[i], SplineSpace::World));
    i = (i + 1) % kQueries;
  }
}
BENCHMARK(BM_NearestPoint);

void BM_PositionByDistance(benchmark::State& state) {
  const Spline spline = MakeTrack();
  const std::vector<float> distances = Distances(spline);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(spline.PositionByDistance(distances[i], SplineSpace::World));
    i = (i + 1) % kQueries;
  }
}
BENCHMARK(BM_PositionByDistance);

void BM_RotationByDistance(benchmark::State& state) {
  const Spline spline = MakeTrack();
  const std::vector<float> distances = Distances(spline);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(spline.RotationByDistance(distances[i], SplineSpace::World));
    i = (i + 1) % kQueries;
  }
}
BENCHMARK(BM_RotationByDistance);

void BM_SampleByDistance(benchmark::State& state) {
  const Spline spline = MakeTrack();
  const std::vector<float> distances = Distances(spline);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(spline.SampleByDistance(distances[i], SplineSpace::World));
    i = (i + 1) % kQueries;
  }
}
BENCHMARK(BM_SampleByDistance);

void BM_PoseByDistance(benchmark::State& state) {
  const Spline spline = MakeTrack();
  const std::vector<float> distances = Distances(spline);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(spline.PoseByDistance(distances[i], SplineSpace::World));
    i = (i + 1) % kQueries;
  }
}
BENCHMARK(BM_PoseByDistance);

void BM_DistanceByParameter(benchmark::State& state) {
  const Spline spline = MakeTrack();
  std::vector<float> parameters = Distances(spline);
  // Turns distances into fractions of the length, so half the length becomes 0.5. This happens
  // before the loop, so the division is not timed.
  for (float& t : parameters) t /= spline.Length();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(spline.DistanceByParameter(parameters[i]));
    i = (i + 1) % kQueries;
  }
}
BENCHMARK(BM_DistanceByParameter);

// Editing cost: what moving one control point of the track costs (full rebuild of table and frames).
void BM_RebuildSixtyPoints(benchmark::State& state) {
  Spline spline = MakeTrack();
  const std::vector<glm::vec3> points = HillPoints(60);
  for (auto _ : state) {
    // The points equal those the spline already holds. The figure is meaningful only as long as
    // SetControlPoints rebuilds for unchanged input too.
    benchmark::DoNotOptimize(spline.SetControlPoints(points));
  }
}
BENCHMARK(BM_RebuildSixtyPoints)->Unit(benchmark::kMicrosecond);

void BM_GenerateTrackMesh(benchmark::State& state) {
  const Spline spline = MakeTrack();
  const engine::TrackMeshGenerator generator(engine::TrackMeshSettings{.width = 12.0F, .step = 2.0F});
  // Lives outside the loop, so later passes generate into the same mesh object and can reuse its
  // storage, as repeated regeneration would.
  engine::TrackMesh mesh;
  for (auto _ : state) {
    generator.Generate(spline, mesh);
    benchmark::DoNotOptimize(mesh.indices.data());
  }
  // Taken from the last generated mesh; it gives the size of the output that the time belongs to.
  state.counters["triangles"] = static_cast<double>(mesh.TriangleCount());
}
BENCHMARK(BM_GenerateTrackMesh)->Unit(benchmark::kMicrosecond);

}  // namespace

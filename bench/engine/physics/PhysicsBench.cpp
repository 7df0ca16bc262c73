// Speed of the physics world on the runner's typical load.
//   FixedStep:  one fixed step with 250 kinematic logs moved by code, 10 dynamic balls and 80 trigger
//               volumes the log chain runs through (target: at most 0.3 ms).
//   RaycastTrack / BoxCastTrack: one query straight down onto a 50-segment triangle-mesh track, among the
//               triggers (target for the ray: at most 2 µs).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace {

// Times fixed steps and downward queries by calling PhysicsWorld directly instead of stepping the
// whole World. The step benchmark moves a chain of kinematic bodies through the trigger volumes;
// the two query benchmarks share TrackScene, which puts the same triggers around a triangle-mesh
// track. Both set-ups run one fixed step before timing starts, so the first build of the physics
// data is not measured.
constexpr float kStep = 0.02F;
constexpr int kLogs = 250;
constexpr int kBalls = 10;
constexpr int kTriggers = 80;
constexpr float kTriggerSpacing = 10.0F;
constexpr int kSegments = 50;
constexpr float kSegmentLength = 8.0F;

// Gives the world the same step length that the benchmarks pass to OnFixedStep by hand.
engine::WorldOptions BenchOptions() {
  engine::WorldOptions options;
  options.fixedDeltaTime = kStep;
  return options;
}

// The trigger volumes along the track, one every 10 units of z.
void AddTriggers(engine::Scene& scene) {
  for (int i = 0; i < kTriggers; ++i) {
    auto& trigger = scene.CreateGameObject("trigger");
    trigger.GetTransform().SetPosition({0.0F, 1.0F, kTriggerSpacing * static_cast<float>(i)});
    trigger.AddComponent<engine::BoxCollider>(glm::vec3(12.0F, 4.0F, 3.0F)).SetIsTrigger(true);
  }
}

// A solid ribbon along a gentle S-curve: per section four corners, per segment eight triangles.
void BuildTrack(std::vector<glm::vec3>& positions, std::vector<std::uint32_t>& indices) {
  // Runs to kSegments inclusive, because 50 segments need 51 sections. That makes 204 vertices,
  // with z from 0 to 400.
  for (int i = 0; i <= kSegments; ++i) {
    const float z = kSegmentLength * static_cast<float>(i);
    const float x = 6.0F * std::sin(z * 0.02F);
    const float y = 3.0F * std::sin(z * 0.013F);
    // The corners go round the section: top at -x, top at +x, bottom at +x, bottom at -x. The
    // index loop below relies on this order.
    positions.emplace_back(x - 5.0F, y, z);
    positions.emplace_back(x + 5.0F, y, z);
    positions.emplace_back(x + 5.0F, y - 1.0F, z);
    positions.emplace_back(x - 5.0F, y - 1.0F, z);
  }
  for (int i = 0; i < kSegments; ++i) {
    // a is the first corner of section i and b the same corner of the next one; for i = 3 they are
    // 12 and 16.
    const auto a = static_cast<std::uint32_t>(4 * i);
    const auto b = a + 4;
    for (std::uint32_t k = 0; k < 4; ++k) {
      // Wraps from corner 3 back to corner 0, so the fourth quad closes the side at -x.
      const std::uint32_t k1 = (k + 1) % 4;
      // Two triangles per side. With this winding the edge cross product points outward: for k =
      // 0, +z cross +x gives +y, so the top faces the downward queries.
      indices.insert(indices.end(), {a + k, b + k, a + k1, a + k1, b + k, b + k1});
    }
  }
}

void BM_FixedStep(benchmark::State& state) {
  engine::Log::SetConsoleOutput(false);
  engine::World world(BenchOptions());
  auto& physics = world.AddSystem<engine::PhysicsWorld>();
  engine::Scene& scene = world.GetScene();

  auto& floor = scene.CreateGameObject("floor");
  floor.GetTransform().SetPosition({0.0F, -5.0F, 400.0F});
  floor.AddComponent<engine::BoxCollider>(glm::vec3(200.0F, 1.0F, 900.0F));
  AddTriggers(scene);

  std::vector<engine::Transform*> logs;
  for (int i = 0; i < kLogs; ++i) {
    auto& log = scene.CreateGameObject("log");
    log.GetTransform().SetPosition({0.0F, 1.0F, -2.5F * static_cast<float>(i)});
    log.AddComponent<engine::Rigidbody>().SetIsKinematic(true);
    log.AddComponent<engine::BoxCollider>(glm::vec3(1.0F, 0.5F, 2.0F));
    // The timed loop moves the logs through these pointers, so the objects must stay alive in the
    // scene.
    logs.push_back(&log.GetTransform());
  }
  for (int i = 0; i < kBalls; ++i) {
    auto& ball = scene.CreateGameObject("ball");
    // The balls stand at x = 30 to 48, clear of the log chain at x = 0.
    ball.GetTransform().SetPosition({30.0F + 2.0F * static_cast<float>(i), 2.0F, 50.0F});
    ball.AddComponent<engine::Rigidbody>();
    ball.AddComponent<engine::SphereCollider>(0.5F);
  }
  physics.OnFixedStep(kStep);  // build everything once

  float offset = 0.0F;
  for (auto _ : state) {
    // The chain slides along z at 100 units/s, through the triggers, and starts over at the end.
    offset += 2.0F;
    // At offset 600 the first log is at z = 600 and the last at 600 - 622.5 = -22.5, so almost the
    // whole chain has entered the trigger area before it starts over.
    if (offset > 600.0F) offset = 0.0F;
    for (int i = 0; i < kLogs; ++i) {
      logs[static_cast<std::size_t>(i)]->SetPosition({0.0F, 1.0F, offset - 2.5F * static_cast<float>(i)});
    }
    physics.OnFixedStep(kStep);
  }
  // Read after the loop, so it describes the last step only and depends on where the chain
  // stopped.
  state.counters["triggerPairs"] = static_cast<double>(physics.GetStats().triggerPairs);
}
BENCHMARK(BM_FixedStep)->Unit(benchmark::kMicrosecond);

struct TrackScene {
  TrackScene() : world(BenchOptions()) {
    engine::Log::SetConsoleOutput(false);
    physics = &world.AddSystem<engine::PhysicsWorld>();
    std::vector<glm::vec3> positions;
    std::vector<std::uint32_t> indices;
    BuildTrack(positions, indices);
    auto& track = world.GetScene().CreateGameObject("track");
    // The queries filter on this layer. The triggers are not put on it, so they are in the scene
    // without being the target of the mask.
    track.SetLayer(engine::layer::Platform);
    (void)track.AddComponent<engine::MeshCollider>().SetMesh(positions, indices);
    AddTriggers(world.GetScene());
    // Must come after the track and the triggers are added, so that the queries run on a world
    // that already contains them.
    physics->OnFixedStep(kStep);
    for (int i = 0; i < 256; ++i) {
      // 37 and 397 share no factor, so the 256 values of z are all different and jump about
      // between 1 and 397, inside the track. For example, i = 11 gives 407 % 397 = 10 and z = 11.
      const float z = 1.0F + static_cast<float>((i * 37) % 397);
      // Repeats the centre-line formula of BuildTrack and shifts it by -4 to 4, within the
      // ribbon's half width of 5. Change both formulas together, or the queries miss the track.
      origins.emplace_back(6.0F * std::sin(z * 0.02F) + static_cast<float>(i % 9) - 4.0F, 50.0F, z);
    }
  }
  engine::World world;
  engine::PhysicsWorld* physics = nullptr;
  std::vector<glm::vec3> origins;
};

void BM_RaycastTrack(benchmark::State& state) {
  TrackScene scene;
  const engine::LayerMask mask = engine::LayerMask::GetMask("Platform");
  std::size_t i = 0;
  std::size_t hits = 0;
  for (auto _ : state) {
    // The mask 255 wraps the index over the 256 origins; it works only while their number is that
    // power of two.
    const auto hit = scene.physics->Raycast(scene.origins[i++ & 255U], {0, -1, 0}, 500.0F, mask);
    hits += hit ? 1U : 0U;
    benchmark::DoNotOptimize(hit);
  }
  // A rate below 1 means that some rays missed the ribbon, so the time no longer covers hits
  // alone.
  state.counters["hitRate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RaycastTrack)->Unit(benchmark::kMicrosecond);

void BM_BoxCastTrack(benchmark::State& state) {
  TrackScene scene;
  const engine::LayerMask mask = engine::LayerMask::GetMask("Platform");
  std::size_t i = 0;
  std::size_t hits = 0;
  for (auto _ : state) {
    // Uses the same origins, direction and reach as the ray benchmark, so the two times can be
    // compared.
    const auto hit =
        scene.physics->BoxCast(scene.origins[i++ & 255U], {0.5F, 0.25F, 1.0F}, {0, -1, 0}, {}, 500.0F, mask);
    hits += hit ? 1U : 0U;
    benchmark::DoNotOptimize(hit);
  }
  state.counters["hitRate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BoxCastTrack)->Unit(benchmark::kMicrosecond);

}  // namespace

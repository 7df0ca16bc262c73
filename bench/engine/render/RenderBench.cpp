// Frame cost of the renderer on a game-sized scene, drawn offscreen with Mesa:
// 200 logs (one box mesh, per-log colours), a ground plane, a light, sky and
// fog, a blob shadow, five particle systems with 100 particles each, and a
// UI of 60 quads in four commands, and the scenery: a sea and the stretches of
// city the game draws at once (those within the fog's reach, three of 450
// units), from the game's generated backdrop meshes. Targets: at most 30 draw calls, at most
// 1 ms of our CPU time to build and submit a frame, at most 120 MB peak
// resident memory, at most 120 ms from start-up to the first presented frame.
//
// Run with SDL_VIDEODRIVER=offscreen (set here when unset). Every frame starts
// with the GPU idle (waited for with the timer paused). build_ms is culling,
// batching and instance filling alone; submit_ms adds the GL calls up to the
// swap; present_ms the resolve, the scaling into the window and the swap.
//
// Mesa's software rasteriser (llvmpipe) does the GPU's vertex work in the
// thread that calls it: a draw call shades its vertices, clips and bins its
// triangles before it returns, which is over nine tenths of that thread's
// time in a frame here. So BM_FrameBuildAndSubmit, which holds the 1 ms
// target, renders in a child process on Mesa's no-op driver (GALLIUM_NOOP):
// every GL call still runs through Mesa's GL front end (validation, state
// changes, buffer uploads), nothing is shaded or rasterised. Its Time column
// is that process's thread CPU time per frame (its CPU column is only this
// process waiting for it); an iteration is the mean of eight frames in a row.
// BM_FrameOnSoftwareRasteriser renders the same frame here on llvmpipe: its
// CPU column is our thread with the rasteriser's vertex work, its Time column
// adds the wait for the rasteriser's threads at the swap.

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/camera/Camera.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/DescriptorIo.h"
#include "engine/math/MathUtil.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SceneryMeshes.h"
#include "engine/render/Renderer.h"
#include "engine/render/WindowSystem.h"

namespace engine {
namespace {

constexpr float kFrame = 1.0F / 60.0F;

double PeakResidentMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmHWM:") {
      double kb = 0.0;
      status >> kb;
      return kb / 1024.0;
    }
  }
  return 0.0;
}

void AddQuad(UiDrawData& ui, glm::vec2 min, glm::vec2 max, glm::vec4 color) {
  const auto first = static_cast<std::uint32_t>(ui.Vertices.size());
  ui.Vertices.push_back({{min.x, min.y}, {0, 1}, color});
  ui.Vertices.push_back({{max.x, min.y}, {1, 1}, color});
  ui.Vertices.push_back({{max.x, max.y}, {1, 0}, color});
  ui.Vertices.push_back({{min.x, max.y}, {0, 0}, color});
  for (const std::uint32_t i : {0U, 1U, 2U, 0U, 2U, 3U}) ui.Indices.push_back(first + i);
}

// The game scene and its window, built the way the app builds them.
struct BenchScene {
  World world;
  WindowSystem* window = nullptr;
  Renderer* renderer = nullptr;
  UiDrawData ui;
  std::vector<MeshRenderer*> logs;
  int sceneryVertices = 0;

  bool Open() {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Log::SetConsoleOutput(false);
    auto created = Window::Create({});
    if (!created) return false;
    window = &world.AddSystem<WindowSystem>(world, std::move(created).Value());
    renderer = &world.AddSystem<Renderer>(world, window->GetWindow());
    return renderer->IsReady();
  }

  void Build(bool scenery = true) {
    Scene& scene = world.GetScene();
    GameObject& cam = scene.CreateGameObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>().FarClipPlane = 2500.0F;
    cam.GetTransform().SetPosition({0.0F, 8.0F, -12.0F});
    cam.GetTransform().SetRotation(math::Euler(25.0F, 0.0F, 0.0F));
    GameObject& sun = scene.CreateGameObject("Sun");
    sun.GetTransform().SetRotation(math::Euler(50.0F, -30.0F, 0.0F));
    sun.AddComponent<Light>();

    RenderSettings& settings = RenderSettings::Current();
    settings.SetSkybox(Material::CreateGradientSky({0.3F, 0.55F, 1.0F, 1}, {1.0F, 0.85F, 0.9F, 1}, {0.9F, 0.9F, 1, 1}));
    settings.SetFog(true);
    settings.SetFogColor({1.0F, 0.85F, 0.9F, 1});

    GameObject& ground = scene.CreateGameObject("Ground");
    ground.AddComponent<MeshRenderer>(MeshPrimitives::Plane(200.0F, 400.0F, 20),
                                      Material::CreateLit({0.75F, 0.95F, 0.8F, 1}));

    if (scenery) {
      // The backdrop as the game dresses it: the sea below, the city along the track in stretches.
      GameObject& sea = scene.CreateGameObject("Sea");
      sea.GetTransform().SetPosition({0.0F, -60.0F, 0.0F});
      sea.AddComponent<MeshRenderer>(SceneryMeshes::Sea({5400.0F, 5400.0F}, 300.0F, 8.0F),
                                     Material::CreateLit({0.25F, 0.7F, 0.88F, 1}));
      std::vector<glm::vec2> track;
      for (float z = -200.0F; z < 3400.0F; z += 10.0F) track.emplace_back(0.0F, z);
      auto buildingMaterial = Material::CreateLit({0.96F, 0.9F, 0.83F, 1}, "Buildings");
      buildingMaterial->SetFlatShading(true);
      // The stretches of city within the fog's reach, drawn as one mesh as the game does: three of 450 units.
      std::vector<std::shared_ptr<Mesh>> stretches;
      for (int i = 0; i < 3; ++i) {
        CitySettings city;
        city.Min = {-186.0F, -200.0F + 450.0F * static_cast<float>(i)};
        city.Max = {186.0F, -200.0F + 450.0F * static_cast<float>(i + 1)};
        city.Seed = static_cast<std::uint32_t>(i + 1);
        stretches.push_back(SceneryMeshes::City(city, track));
      }
      GameObject& cityObj = scene.CreateGameObject("City");
      cityObj.GetTransform().SetPosition({0.0F, -60.0F, 0.0F});
      auto cityMesh = SceneryMeshes::Combine(stretches);
      sceneryVertices = static_cast<int>(cityMesh->VertexCount());
      cityObj.AddComponent<MeshRenderer>(std::move(cityMesh), buildingMaterial);
    }

    auto logMaterial = Material::CreateLit({1, 1, 1, 1}, "Log");
    logMaterial->SetFlatShading(true);
    for (int i = 0; i < 200; ++i) {
      GameObject& log = scene.CreateGameObject("Log");
      log.GetTransform().SetPosition({0.0F, 0.5F, static_cast<float>(2 * i)});
      log.GetTransform().SetLocalScale({1.6F, 0.5F, 1.8F});
      auto& r = log.AddComponent<MeshRenderer>(MeshPrimitives::Shared(PrimitiveType::Cube), logMaterial);
      const float t = static_cast<float>(i) / 199.0F;
      r.GetMaterial().SetColor({1.0F - t, 0.4F + 0.4F * t, t, 1.0F});
      logs.push_back(&r);
    }
    GameObject& shadow = scene.CreateGameObject("Shadow");
    shadow.GetTransform().SetRotation(math::LookRotation({0, 1, 0}, {0, 0, 1}));
    shadow.AddComponent<BlobShadow>();

    for (int i = 0; i < 5; ++i) {
      auto& ps = logs[static_cast<std::size_t>(i * 3)]->GetGameObject().AddComponent<ParticleSystem>();
      ps.Main.StartLifetime = 100.0F;
      ps.Main.StartSize = 0.2F;
      ps.Main.MaxParticles = 100;
      ps.Main.SimulationSpace = ParticleSimulationSpace::World;
      ps.Emission.RateOverTime = 0.0F;
      ps.Emission.Bursts = {{.Time = 0.0F, .Count = 100}};
      ps.Shape.ShapeType = ParticleShapeType::Sphere;
    }

    // 60 quads in four commands: plain, a glyph atlas, two sprites (the UI toolkit batches by texture and clip).
    std::array<std::shared_ptr<UiTexture>, 3> textures;
    for (auto& t : textures) {
      t = std::make_shared<UiTexture>();
      t->Width = t->Height = 64;
      t->Pixels.assign(64 * 64 * 4, 200);
    }
    textures[0]->AlphaOnly = true;
    for (int c = 0; c < 4; ++c) {
      const auto firstIndex = static_cast<std::uint32_t>(ui.Indices.size());
      for (int q = 0; q < 15; ++q) {
        const glm::vec2 at(10.0F + 28.0F * static_cast<float>(q), 100.0F + 200.0F * static_cast<float>(c));
        AddQuad(ui, at, at + glm::vec2(24.0F, 40.0F), {1, 1, 1, 0.9F});
      }
      ui.Commands.push_back({c == 0 ? nullptr : textures[static_cast<std::size_t>(c - 1)], firstIndex,
                             static_cast<std::uint32_t>(ui.Indices.size()) - firstIndex, {0, 0, -1, -1}});
    }
    ui.ScreenWidth = world.GetApplication().ScreenWidth();
    ui.ScreenHeight = world.GetApplication().ScreenHeight();
    renderer->SetUiDrawDataProvider([this] { return &ui; });
  }

  /// The first frames: uploads, shader variants and the particle bursts.
  void WarmUp() {
    world.StepFrames(3, kFrame);
    renderer->WaitForGpu();
  }

  /// Sways the logs, so every model matrix is recomputed like in play, and waits for the GPU.
  void PrepareFrame() {
    phase += 0.05F;
    for (std::size_t i = 0; i < logs.size(); ++i) {
      logs[i]->GetTransform().SetPosition(
          {0.3F * std::sin(phase + 0.1F * static_cast<float>(i)), 0.5F, 2.0F * static_cast<float>(i)});
    }
    renderer->WaitForGpu();
  }

  float phase = 0.0F;
};

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Registered first, so it measures the process's first window and context. The counters split the
// time into opening the window and context, the renderer's set-up, building the scene and the first
// frame (which includes the driver compiling every shader variant on first use).
void BM_StartupToFirstPresentedFrame(benchmark::State& state) {
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    auto scene = std::make_unique<BenchScene>();
    if (!scene->Open()) {
      state.SkipWithError("no GL context (set SDL_VIDEODRIVER=offscreen)");
      return;
    }
    const double openMs = MillisecondsSince(start);
    Clock::time_point phase = Clock::now();
    scene->Build();
    const double buildMs = MillisecondsSince(phase);
    phase = Clock::now();
    scene->world.Step(kFrame);
    scene->renderer->WaitForGpu();
    const double frameMs = MillisecondsSince(phase);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    state.counters["open_ms"] = openMs;
    state.counters["scene_ms"] = buildMs;
    state.counters["first_frame_ms"] = frameMs;
  }
}
BENCHMARK(BM_StartupToFirstPresentedFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// What the no-op driver's process is asked; it answers each with a FrameReply.
enum class FrameRequest : std::int32_t { OpenWithoutScenery = 0, OpenWithScenery = 1, Frame = 2 };

// Frames rendered in a row for one answer, whose times are their means: the first frame after the
// child wakes up on another core runs from cold caches, which a frame of a game loop does not.
constexpr int kFramesPerAnswer = 8;

struct FrameReply {
  double cpuMs = 0.0;
  double buildMs = 0.0;
  double submitMs = 0.0;
  double presentMs = 0.0;
  std::int32_t drawCalls = 0;
  std::int32_t instances = 0;
  std::int32_t particles = 0;
  std::int32_t ok = 0;
};

double ThreadCpuMilliseconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// The child: renders frames of a BenchScene on Mesa's no-op driver as the parent asks, until it hangs up.
[[noreturn]] void ServeFrames(int in, int out) {
  ::setenv("GALLIUM_NOOP", "1", 1);
  // The no-op driver behind Mesa's threaded context crashes on a partial buffer update; a phone's GL
  // front end runs in the calling thread anyway.
  ::setenv("GALLIUM_THREAD", "0", 1);
  std::unique_ptr<BenchScene> scene;
  FrameRequest request{};
  while (ReadAll(in, &request, sizeof request)) {
    FrameReply reply;
    if (request == FrameRequest::Frame) {
      if (scene) {
        for (int i = 0; i < kFramesPerAnswer; ++i) {
          scene->PrepareFrame();
          const double start = ThreadCpuMilliseconds();
          scene->renderer->RenderFrame();
          reply.cpuMs += (ThreadCpuMilliseconds() - start) / kFramesPerAnswer;
          const RenderStats& stats = scene->renderer->LastFrameStats();
          reply.buildMs += static_cast<double>(stats.BuildMilliseconds) / kFramesPerAnswer;
          reply.submitMs += static_cast<double>(stats.SubmitMilliseconds) / kFramesPerAnswer;
          reply.presentMs += static_cast<double>(stats.PresentMilliseconds) / kFramesPerAnswer;
        }
        const RenderStats& stats = scene->renderer->LastFrameStats();
        reply.drawCalls = stats.DrawCalls;
        reply.instances = stats.MeshInstances;
        reply.particles = stats.Particles;
        reply.ok = 1;
      }
    } else {
      scene.reset();
      scene = std::make_unique<BenchScene>();
      if (scene->Open()) {
        scene->Build(request == FrameRequest::OpenWithScenery);
        scene->WarmUp();
        reply.ok = 1;
      } else {
        scene.reset();
      }
    }
    if (!WriteAll(out, &reply, sizeof reply)) break;
  }
  scene.reset();
  std::_Exit(0);
}

// The parent's end of the no-op driver's process.
struct FrameProcess {
  pid_t pid = -1;
  int toChild = -1;
  int fromChild = -1;

  // Forks the child; call it first thing in main, while the process has one thread and no GL driver.
  void Start() {
    int requests[2];
    int replies[2];
    if (::pipe(requests) != 0) return;
    if (::pipe(replies) != 0) {
      ::close(requests[0]);
      ::close(requests[1]);
      return;
    }
    pid = ::fork();
    if (pid == 0) {
      ::close(requests[1]);
      ::close(replies[0]);
      ServeFrames(requests[0], replies[1]);
    }
    ::close(requests[0]);
    ::close(replies[1]);
    if (pid < 0) {
      ::close(requests[1]);
      ::close(replies[0]);
      return;
    }
    ::signal(SIGPIPE, SIG_IGN);  // a child that died shows as a failed write, not as this process ending
    toChild = requests[1];
    fromChild = replies[0];
  }

  std::optional<FrameReply> Ask(FrameRequest request) const {
    FrameReply reply;
    if (pid <= 0 || !WriteAll(toChild, &request, sizeof request) || !ReadAll(fromChild, &reply, sizeof reply)) {
      return std::nullopt;
    }
    return reply;
  }

  void Stop() {
    if (pid <= 0) return;
    ::close(toChild);
    ::close(fromChild);
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
  }
};

FrameProcess noOpFrames;

void BM_FrameBuildAndSubmit(benchmark::State& state) {
  const std::optional<FrameReply> opened =
      noOpFrames.Ask(state.range(0) != 0 ? FrameRequest::OpenWithScenery : FrameRequest::OpenWithoutScenery);
  if (!opened || opened->ok == 0) {
    state.SkipWithError("no GL context on Mesa's no-op driver in the frame process");
    return;
  }
  FrameReply last;
  double buildMs = 0.0;
  double submitMs = 0.0;
  double presentMs = 0.0;
  for (auto _ : state) {
    const std::optional<FrameReply> frame = noOpFrames.Ask(FrameRequest::Frame);
    if (!frame || frame->ok == 0) {
      state.SkipWithError("the frame process stopped answering");
      return;
    }
    state.SetIterationTime(frame->cpuMs / 1e3);
    buildMs += frame->buildMs;
    submitMs += frame->submitMs;
    presentMs += frame->presentMs;
    last = *frame;
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["draw_calls"] = last.drawCalls;
  state.counters["instances"] = last.instances;
  state.counters["particles"] = last.particles;
  state.counters["build_ms"] = buildMs / n;
  state.counters["submit_ms"] = submitMs / n;
  state.counters["present_ms"] = presentMs / n;
}
// Argument: 1 with the scenery (the game's frame), 0 without it (what the scenery costs).
BENCHMARK(BM_FrameBuildAndSubmit)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_FrameOnSoftwareRasteriser(benchmark::State& state) {
  BenchScene scene;
  if (!scene.Open()) {
    state.SkipWithError("no GL context (set SDL_VIDEODRIVER=offscreen)");
    return;
  }
  scene.Build(state.range(0) != 0);
  scene.WarmUp();
  double buildMs = 0.0;
  double submitMs = 0.0;
  double presentMs = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    scene.PrepareFrame();
    state.ResumeTiming();
    scene.renderer->RenderFrame();
    const RenderStats& stats = scene.renderer->LastFrameStats();
    buildMs += static_cast<double>(stats.BuildMilliseconds);
    submitMs += static_cast<double>(stats.SubmitMilliseconds);
    presentMs += static_cast<double>(stats.PresentMilliseconds);
  }
  const RenderStats& stats = scene.renderer->LastFrameStats();
  const auto n = static_cast<double>(state.iterations());
  state.counters["draw_calls"] = stats.DrawCalls;
  state.counters["city_vertices"] = scene.sceneryVertices;
  state.counters["instances"] = stats.MeshInstances;
  state.counters["particles"] = stats.Particles;
  state.counters["build_ms"] = buildMs / n;
  state.counters["submit_ms"] = submitMs / n;
  state.counters["present_ms"] = presentMs / n;
  state.counters["peak_rss_mb"] = PeakResidentMegabytes();
}
BENCHMARK(BM_FrameOnSoftwareRasteriser)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine

int main(int argc, char** argv) {
  engine::noOpFrames.Start();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  engine::noOpFrames.Stop();
  return 0;
}

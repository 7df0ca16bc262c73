// The runner's simulation cost per fixed step, on the track and through the finish, and the cost of
// building a level.

#include <unistd.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/KeyValueStore.h"
#include "engine/io/ObscuredStore.h"
#include "engine/io/PlayerPrefs.h"
#include "game/finish/FinishBehaviour.h"
#include "game/flow/GameScene.h"
#include "game/flow/LevelBehaviour.h"
#include "game/flow/PlayerController.h"
#include "game/flow/models/PlayerData.h"
#include "game/level/LevelGenerator.h"
#include "game/level/LevelTemplate.h"
#include "game/runner/StackController.h"

namespace {

using namespace CpiTemplate::Game::Scripts;

struct Game {
  // One directory per process, so runs side by side do not share a save store.
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("quendra-runner-bench-" + std::to_string(::getpid()));
  engine::World world{engine::WorldOptions{7, 0.02F}};
  std::optional<engine::KeyValueStore> store;
  std::optional<engine::ObscuredStore> obscured;
  Game() {
    engine::Log::SetConsoleOutput(false);
    std::filesystem::remove_all(dir);
    store.emplace(std::move(engine::KeyValueStore::Open(dir / "save.db")).Value());
    engine::PlayerPrefs::Bind(&*store);
    obscured.emplace(std::move(engine::ObscuredStore::Create(*store, "bench", "bench")).Value());
    Velmora::Plugins::VelStats::PlayerStats::UseStore(&*obscured);
    ::Game::Scripts::Models::PlayerData::ResetRegistration();
    Velmora::Plugins::VelStats::PlayerStats::Initialize(&::Game::Scripts::Models::PlayerData::Stats());
    ::Game::Scripts::Models::PlayerData::Instance().SetFirstLevelCompleted(true);
    ::Game::Scripts::Models::PlayerData::Instance().SetDiveTutorialShown(true);
    GameScene::Build(world);
  }
  ~Game() {
    world.GetScene().Clear();
    Velmora::Plugins::VelStats::PlayerStats::UseStore(nullptr);
    engine::PlayerPrefs::Bind(nullptr);
    obscured.reset();
    store.reset();
    std::filesystem::remove_all(dir);
  }
};

// The first level, made long, without gate columns (the stack keeps its 100 logs), straight or bending
// left and right all the way.
std::string LongLevel(int logs, bool bends = false) {
  LevelPlan plan = LevelGenerator::ShippedLevels().front();
  plan.Logs = logs;
  plan.Gates.clear();
  for (auto& section : plan.Sections) section.Crests = 30;
  if (bends) {
    plan.Bend = 40.0F;
    plan.BendWaves = 8;
  }
  return LevelGenerator::Generate(plan).dump();
}

// A chain of the level's logs with `full` of them full, started on the first path.
QuendraLevelBehaviour* StartRun(Game& game, const std::string& text, int full = 100) {
  auto built = LevelTemplate::InstantiateText(text, "Level_Bench.json", game.world.GetScene());
  if (!built) return nullptr;
  auto* level = built.Value()->GetComponent<QuendraLevelBehaviour>();
  level->Initialize(nullptr);
  game.world.Step(0.02F);
  game.world.Step(0.02F);
  level->Player->Stack()->AddLog(full - static_cast<int>(level->Player->Stack()->ActiveLogs().size()));
  level->Player->StartGame();
  return level;
}

// The measured frames go through this one function, so an instruction profiler can count them alone
// (valgrind --tool=callgrind --toggle-collect='*MeasuredStep*').
[[gnu::noinline]] void MeasuredStep(engine::World& world) { world.Step(0.02F); }

// One frame of 0.02 s (one fixed step) riding a path, with a chain of range(0) logs of which range(1)
// are full. The run is a fixed 50 s of game time on a long level, so every measurement rides the same
// stretch of track. 200/100 is the game's worst case; against it, 100/100 prices the empty logs and
// 200/10 the full ones. range(2) = 1 rides a track that bends left and right (flights follow its lane).
void BM_RunnerStep(benchmark::State& state) {
  Game game;
  QuendraLevelBehaviour* level = StartRun(game, LongLevel(static_cast<int>(state.range(0)), state.range(2) != 0),
                                           static_cast<int>(state.range(1)));
  if (level == nullptr) {
    state.SkipWithError("the bench level did not load");
    return;
  }
  for (int i = 0; i < 50; ++i) game.world.Step(0.02F);
  for (auto _ : state) MeasuredStep(game.world);
  state.counters["logs"] = static_cast<double>(level->Player->Stack()->ActiveLogs().size());
}
BENCHMARK(BM_RunnerStep)
    ->ArgNames({"chain", "full", "bends"})
    ->Args({200, 100, 0})
    ->Args({100, 100, 0})
    ->Args({200, 10, 0})
    ->Args({200, 100, 1})
    ->Iterations(2500)
    ->Unit(benchmark::kMicrosecond);

// The same frames from the moment the stack reaches the finish: the press-down, the ramp and its zones,
// the stacking of the 100 logs, the dance. 8 s of game time cover the whole sequence.
void BM_FinishSequenceWith100FullLogs(benchmark::State& state) {
  Game game;
  LevelPlan plan = LevelGenerator::ShippedLevels().front();
  plan.Logs = 200;
  plan.Sections.resize(1);
  plan.Sections.front().Crests = 2;
  plan.Gates.clear();
  QuendraLevelBehaviour* level = StartRun(game, LevelGenerator::Generate(plan).dump());
  if (level == nullptr) {
    state.SkipWithError("the bench level did not load");
    return;
  }
  bool reached = false;
  auto subscription = FinishBehaviour::OnPlayerReached.Subscribe([&reached] { reached = true; });
  for (int i = 0; i < 3000 && !reached; ++i) game.world.Step(0.02F);
  FinishBehaviour::OnPlayerReached.Unsubscribe(subscription);
  if (!reached) {
    state.SkipWithError("the stack did not reach the finish");
    return;
  }
  for (auto _ : state) MeasuredStep(game.world);
}
BENCHMARK(BM_FinishSequenceWith100FullLogs)->Iterations(400)->Unit(benchmark::kMicrosecond);

// Parsing, validating and instantiating a shipped-size level template.
void BM_LoadAndInstantiateLevel(benchmark::State& state) {
  Game game;
  const std::string text = LevelGenerator::Generate(LevelGenerator::ShippedLevels()[5]).dump();
  for (auto _ : state) {
    auto built = LevelTemplate::InstantiateText(text, "Level_06.json", game.world.GetScene());
    state.PauseTiming();
    game.world.GetScene().Destroy(*built.Value());
    game.world.Step(0.001F);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadAndInstantiateLevel)->Unit(benchmark::kMillisecond);

}  // namespace

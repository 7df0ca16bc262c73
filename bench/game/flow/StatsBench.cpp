// Writing the player's dirty stats to the save file.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/KeyValueStore.h"
#include "engine/io/ObscuredStore.h"
#include "game/flow/models/PlayerData.h"

namespace {

using Game::Scripts::Models::PlayerData;

void BM_SaveDirtyStatsAllTen(benchmark::State& state) {
  engine::Log::SetConsoleOutput(false);
  const auto dir = std::filesystem::temp_directory_path() / "quendra-stats-bench";
  // The library may call this function several times while it settles the iteration count, so each
  // call starts from an empty folder.
  std::filesystem::remove_all(dir);
  engine::World world;
  std::optional<engine::KeyValueStore> store(std::move(engine::KeyValueStore::Open(dir / "save.db")).Value());
  std::optional<engine::ObscuredStore> obscured(std::move(engine::ObscuredStore::Create(*store, "bench", "bench")).Value());
  Velmora::Plugins::VelStats::PlayerStats::UseStore(&*obscured);
  PlayerData::ResetRegistration();
  Velmora::Plugins::VelStats::PlayerStats::Initialize(&PlayerData::Stats());
  auto& data = PlayerData::Instance();
  int v = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Stepping by one changes all ten values from the previous iteration, so no setter repeats its
    // last value: v = 18 gives league index 3 and log upgrade level 19, v = 19 gives 4 and 1.
    ++v;
    data.SetCurrencyAmount(v);
    data.SetPlayerLevel(v + 1);
    data.SetFirstLevelCompleted(v % 2 == 0);
    data.SetVibration(v % 2 == 1);
    data.SetSoundEnabled(v % 2 == 0);
    data.SetLeaderboardLeagueIndex(v % 5);
    data.SetLeaderboardPosition(v + 2);
    data.SetLogUpgradeLevel(1 + v % 19);
    data.SetIncomeUpgradeLevel(1 + (v + 1) % 19);
    data.SetDiveTutorialShown(v % 2 == 1);
    state.ResumeTiming();
    Velmora::Plugins::VelStats::PlayerStats::SaveDirtyStats();
  }
  // Teardown order matters: the stats let go of the obscured store before it is destroyed, that
  // store goes before the key-value store it was created on, and the folder is removed last.
  world.GetScene().Clear();
  Velmora::Plugins::VelStats::PlayerStats::UseStore(nullptr);
  obscured.reset();
  store.reset();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveDirtyStatsAllTen)->Unit(benchmark::kMicrosecond);

}  // namespace

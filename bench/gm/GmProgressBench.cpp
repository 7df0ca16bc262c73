// Player progress: building one request from many finished records, and finishing one step
// with the store write that makes it survive a kill.
//
//   BM_ProgressRequest/<records>/<keys>  records finished records aggregated into the table by
//                  key (keys distinct step + status pairs), then the "progress" field and the
//                  URL-encoded body of the one request that carries them. Target: 10,000
//                  records in 20 ms or less.
//   BM_FinishStep  StopProgress of a running level step: the record is finished, aggregated,
//                  written to "gmPlayerProgress" (one committed SQLite write) and its send is
//                  started. Counter median_us; target 200 µs or less.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/KeyValueStore.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/net/WebForm.h"
#include "gm/PlayerProgress.h"
#include "gm/ZelGm.h"
#include "gm/ZelGmPlayerProgress.h"

namespace {

using Clock = std::chrono::steady_clock;
using ZelkorGM::PlayerProgress;
using ZelkorGM::ZelGmPlayerProgress;

std::vector<PlayerProgress> FinishedRecords(int count, int keys) {
  std::vector<PlayerProgress> records;
  records.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const int key = i % keys;
    PlayerProgress record;
    record.stepName = ZelGmPlayerProgress::LevelStepName(key / 2 + 1);
    record.stepCount = 1;
    record.stepDuration = 20 + i % 97;
    record.status = key % 2;
    records.push_back(std::move(record));
  }
  return records;
}

void BM_ProgressRequest(benchmark::State& state) {
  const std::vector<PlayerProgress> records =
      FinishedRecords(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::size_t bodyBytes = 0;
  for (auto _ : state) {
    ZelGmPlayerProgress::ProgressDictionary table;
    for (const PlayerProgress& record : records) ZelGmPlayerProgress::Aggregate(table, record);
    const ZelGmPlayerProgress::PlayerProgressCollection collection{table.Values()};
    engine::WebForm form = ZelkorGM::ZelGm::CreateRequest();
    form.AddField("playerId", std::int64_t{123456});
    form.AddField("progress", ZelGmPlayerProgress::ProgressField(collection));
    const std::string body = form.Encode();
    bodyBytes = body.size();
    benchmark::DoNotOptimize(body.data());
  }
  state.counters["body_bytes"] = static_cast<double>(bodyBytes);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ProgressRequest)->Args({10'000, 10'000})->Args({10'000, 200})->Unit(benchmark::kMillisecond);

// A save store in a fresh temporary folder, bound for the benchmark's life.
class SaveStore {
 public:
  SaveStore() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quendra-gm-progress-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    _dir = pattern;
    auto store = engine::KeyValueStore::Open(_dir / "prefs.sqlite3");
    if (!store) return;
    _store.emplace(std::move(store).Value());
    engine::PlayerPrefs::Bind(&*_store);
  }
  ~SaveStore() {
    engine::PlayerPrefs::Bind(nullptr);
    _store.reset();
    std::error_code ignored;
    if (!_dir.empty()) std::filesystem::remove_all(_dir, ignored);
  }
  SaveStore(const SaveStore&) = delete;
  SaveStore& operator=(const SaveStore&) = delete;
  bool Ready() const { return _store.has_value(); }

 private:
  std::filesystem::path _dir;
  std::optional<engine::KeyValueStore> _store;
};

void BM_FinishStep(benchmark::State& state) {
  engine::Log::SetConsoleOutput(false);
  SaveStore store;
  if (!store.Ready()) {
    state.SkipWithError("no save store");
    return;
  }
  std::vector<double> samples;
  {
    engine::World world;
    engine::PlayerPrefs::SetInt(ZelGmPlayerProgress::GameStartKey, 1);
    ZelGmPlayerProgress tracker(/*persistentProgressEnabled=*/false);
    for (auto _ : state) {
      tracker.StartProgress(1);
      // The previous send finds the client offline and ends; the next one may start.
      world.Step(1.0F / 60.0F);
      const auto start = Clock::now();
      tracker.StopProgress(1, 0);
      const auto elapsed = std::chrono::duration<double>(Clock::now() - start).count();
      state.SetIterationTime(elapsed);
      samples.push_back(elapsed * 1e6);
    }
  }
  ZelkorGM::ZelGm::Reset();
  if (!samples.empty()) {
    std::sort(samples.begin(), samples.end());
    state.counters["median_us"] = samples[samples.size() / 2];
    state.counters["p90_us"] = samples[samples.size() * 9 / 10];
  }
}
BENCHMARK(BM_FinishStep)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace

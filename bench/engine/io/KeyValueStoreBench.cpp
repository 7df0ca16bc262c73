// Storage speed: one committed typed write, reopening a store of 1,000 keys,
// and one obscured write. Files live under $TMPDIR (or /tmp); point TMPDIR at
// the device's real storage to measure that.

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include <benchmark/benchmark.h>

#include "engine/io/IoLog.h"
#include "engine/io/KeyValueStore.h"
#include "engine/io/ObscuredStore.h"

namespace {

using engine::KeyValueStore;
using engine::ObscuredStore;

// Times a key-value store on disk, both directly and through an obscuring layer on top of it. Each
// benchmark makes its own temporary directory, opens a store in it and does its set-up before the
// timed loop, so runs share no data. The directory object is declared before the store, so it is
// destroyed last and the files are removed only after the store object is gone. A failed set-up or
// operation marks the benchmark as skipped with an error.
class BenchDir {
 public:
  BenchDir() {
    // mkdtemp overwrites the six X's in place with a unique suffix, so the pattern has to be a
    // writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "quendra-io-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) {
      _path = pattern;
    }
  }
  ~BenchDir() {
    std::error_code ec;
    // The error_code overload reports a failed removal through ec; an exception leaving a
    // destructor would end the process.
    std::filesystem::remove_all(_path, ec);
  }
  // A copy would remove the same directory a second time, possibly while the other object still
  // uses it.
  BenchDir(const BenchDir&) = delete;
  BenchDir& operator=(const BenchDir&) = delete;
  std::filesystem::path File() const { return _path / "prefs.db"; }

 private:
  std::filesystem::path _path;
};

void BM_TypedWriteCommitted(benchmark::State& state) {
  BenchDir dir;
  auto store = KeyValueStore::Open(dir.File());
  if (!store) {
    state.SkipWithError(store.ErrorMessage().c_str());
    return;
  }
  std::int32_t value = 0;
  for (auto _ : state) {
    // The key stays the same while the value grows, so the store holds one entry and no write
    // repeats the previous value.
    if (!store->SetInt("CurrencyAmount", ++value).Ok()) {
      state.SkipWithError("write failed");
      break;
    }
  }
}
BENCHMARK(BM_TypedWriteCommitted)->Unit(benchmark::kMicrosecond);

void BM_ReopenThousandKeys(benchmark::State& state) {
  BenchDir dir;
  {
    // The enclosing block ends this store's lifetime before the timed loop opens the same file
    // again.
    auto store = KeyValueStore::Open(dir.File());
    if (!store) {
      state.SkipWithError(store.ErrorMessage().c_str());
      return;
    }
    for (int i = 0; i < 1000; ++i) {
      const std::string key = "key" + std::to_string(i);
      bool ok = true;
      // Gives 250 keys to each of the four types; i = 3, for example, stores 3 << 40 =
      // 3298534883328, which needs more than 32 bits.
      switch (i % 4) {
        case 0: ok = store->SetInt(key, i).Ok(); break;
        case 1: ok = store->SetFloat(key, static_cast<float>(i) * 0.5F).Ok(); break;
        case 2: ok = store->SetString(key, "{\"record\":" + std::to_string(i) + "}").Ok(); break;
        default: ok = store->SetLong(key, std::int64_t{i} << 40).Ok(); break;
      }
      if (!ok) {
        state.SkipWithError("fill failed");
        return;
      }
    }
  }
  for (auto _ : state) {
    auto store = KeyValueStore::Open(dir.File());
    // The count proves that the reopened store sees the whole fill. The store is destroyed at the
    // end of each pass, so that cost is timed too.
    if (!store || store->Count() != 1000U) {
      state.SkipWithError("reopen failed");
      break;
    }
  }
}
BENCHMARK(BM_ReopenThousandKeys)->Unit(benchmark::kMillisecond);

void BM_ObscuredWrite(benchmark::State& state) {
  BenchDir dir;
  auto store = KeyValueStore::Open(dir.File());
  if (!store) {
    state.SkipWithError(store.ErrorMessage().c_str());
    return;
  }
  // Created once outside the loop, so its set-up is not part of the time per write.
  auto obscured = ObscuredStore::Create(store.Value(), "bench-secret", "bench-device");
  if (!obscured) {
    state.SkipWithError(obscured.ErrorMessage().c_str());
    return;
  }
  std::int32_t value = 0;
  for (auto _ : state) {
    if (!obscured->SetInt("CurrencyAmount", ++value).Ok()) {
      state.SkipWithError("write failed");
      break;
    }
  }
}
BENCHMARK(BM_ObscuredWrite)->Unit(benchmark::kMicrosecond);

void BM_ObscuredRead(benchmark::State& state) {
  BenchDir dir;
  auto store = KeyValueStore::Open(dir.File());
  // A failed open becomes a failed result of the same type, so the single check below covers
  // opening, creating and the first write.
  auto obscured = store ? ObscuredStore::Create(store.Value(), "bench-secret", "bench-device")
                        : engine::IoResult<ObscuredStore>(engine::IoError{store.ErrorMessage()});
  if (!obscured || !obscured->SetInt("CurrencyAmount", 1234).Ok()) {
    state.SkipWithError("setup failed");
    return;
  }
  for (auto _ : state) {
    // Keeps the compiler from dropping a read whose result is otherwise unused.
    benchmark::DoNotOptimize(obscured->GetInt("CurrencyAmount"));
  }
}
BENCHMARK(BM_ObscuredRead)->Unit(benchmark::kMicrosecond);

}  // namespace

// The GM start-up handshake, Initialize to Initialized, against the dev server
// started in-process on a loopback port, over real HTTPS.
//
//   BM_Handshake       a warm client: the connection to the service is reused, as for every
//                      handshake after the first in a running game (retries).
//   BM_FirstHandshake  a cold client: a new web request system each time, so each handshake
//                      includes the TCP connect and the TLS set-up.
//
// Frames are run back to back (zero-length frames that wait for socket activity only while a
// request is pending), so the numbers are client + network + server work, without the frame
// pacing of a running game (which adds up to one frame per step to the delivery).
// Counters: median_ms and p90_ms over all iterations; process_first_ms, the first handshake of the
// process (network library start-up, CA file, connect, TLS set-up).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/KeyValueStore.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/net/WebRequestSystem.h"
#include "gm/GmSettings.h"
#include "gm/ZelGm.h"
#include "gm/ZelGmConfig.h"
#include "gm/ZelGmGameSettings.h"
#include "gmdev/DevServer.h"
#include "utils/InternetConnectionController.h"

namespace {

using Clock = std::chrono::steady_clock;
using ZelkorGM::ZelGm;

constexpr std::int32_t kGameId = 5150;
constexpr const char* kSecretKey = "gm-bench-secret-2b8d";

// The dev server and the save store, shared by every benchmark of the run.
class Environment {
 public:
  static Environment& Get() {
    static Environment environment;
    return environment;
  }

  const ZelkorGM::GmSettings& Settings() const { return _settings; }
  bool Ready() const { return _ready; }

 private:
  Environment() {
    engine::Log::SetConsoleOutput(false);
    std::string pattern = (std::filesystem::temp_directory_path() / "quendra-gm-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    _dir = pattern;

    gmdev::DevServerConfig config;
    config.dataDir = _dir / "server";
    config.logRequests = false;
    gmdev::GameConfig game;
    game.id = kGameId;
    game.secretKey = kSecretKey;
    game.gameSettingsJson = R"({"trackProgress":true,"liveTuneEnabled":true,"appStoreId":"com.quendra.runner"})";
    game.remoteSettingsJson = R"({"idfaAuthorizationInterval":5,"idfaAuthenticationOnInitialize":false})";
    game.abTest = gmdev::AbTestConfig{1, {50, 50}};
    config.games.push_back(game);
    _server = std::make_unique<gmdev::DevServer>(config);
    if (!_server->Start().HasValue()) return;

    auto store = engine::KeyValueStore::Open(_dir / "prefs.sqlite3");
    if (!store) return;
    _store.emplace(std::move(store).Value());
    engine::PlayerPrefs::Bind(&*_store);

    _settings.trackerUrl = _server->BaseUrl();
    _settings.gameId = kGameId;
    _settings.secretKey = kSecretKey;
    _settings.caFile = _server->CaFile();
    _ready = true;
  }
  ~Environment() {
    engine::PlayerPrefs::Bind(nullptr);
    _store.reset();
    _server.reset();
    std::error_code ignored;
    if (!_dir.empty()) std::filesystem::remove_all(_dir, ignored);
  }

  std::filesystem::path _dir;
  std::unique_ptr<gmdev::DevServer> _server;
  std::optional<engine::KeyValueStore> _store;
  ZelkorGM::GmSettings _settings;
  bool _ready = false;
};

// A world whose GM client is constructed and connected, ready for a handshake.
std::unique_ptr<engine::World> OpenWorld() {
  auto world = std::make_unique<engine::World>();
  ZelkorUtils::InternetConnectionController::Reset();
  ZelkorUtils::InternetConnectionController::ReachabilitySource().SetOverride(
      engine::NetworkReachability::ReachableViaLocalAreaNetwork);
  ZelkorUtils::InternetConnectionController::Initialize();
  return world;
}

// One handshake on world; returns its wall time, or nothing when it did not succeed within 5 s.
std::optional<Clock::duration> Handshake(engine::World& world, const ZelkorGM::GmSettings& settings) {
  ZelGm::Reset();
  ZelGm::UseSettings(settings);
  ZelGm::Construct(ZelkorGM::ZelGmGameSettings{});
  ZelGm::RemoteSettings();  // stores the received settings, as in the game
  engine::WebRequestSystem& requests = ZelGm::WebRequests();

  const Clock::time_point start = Clock::now();
  ZelGm::Initialize(std::make_unique<ZelkorGM::ZelGmConfig>(settings.gameId, settings.secretKey));
  const Clock::time_point deadline = start + std::chrono::seconds(5);
  while (!ZelGm::IsInitialized() && Clock::now() < deadline) {
    if (requests.PendingCount() > 0) requests.WaitForActivity(std::chrono::milliseconds(2));
    world.Step(0.0F);
  }
  if (!ZelGm::IsInitialized()) return std::nullopt;
  const Clock::duration elapsed = Clock::now() - start;
  // Lets the remote settings finish their report (one fixed step of game time), untimed.
  for (int i = 0; i < 3; ++i) world.Step(1.0F / 60.0F);
  return elapsed;
}

void ReportPercentiles(benchmark::State& state, std::vector<double>& samplesMs) {
  if (samplesMs.empty()) return;
  std::sort(samplesMs.begin(), samplesMs.end());
  state.counters["median_ms"] = samplesMs[samplesMs.size() / 2];
  state.counters["p90_ms"] = samplesMs[(samplesMs.size() * 9) / 10];
}

void BM_Handshake(benchmark::State& state) {
  Environment& environment = Environment::Get();
  if (!environment.Ready()) {
    state.SkipWithError("the dev server did not start");
    return;
  }
  auto world = OpenWorld();
  // The first handshake opens the connection that the measured ones reuse.
  const auto warmUp = Handshake(*world, environment.Settings());
  if (!warmUp) {
    state.SkipWithError("the warm-up handshake failed");
    return;
  }
  static const double processFirstMs = std::chrono::duration<double, std::milli>(*warmUp).count();
  std::vector<double> samplesMs;
  for (auto _ : state) {
    const auto elapsed = Handshake(*world, environment.Settings());
    if (!elapsed) {
      state.SkipWithError("a handshake failed");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(*elapsed).count());
    samplesMs.push_back(std::chrono::duration<double, std::milli>(*elapsed).count());
  }
  ReportPercentiles(state, samplesMs);
  // The very first handshake of the process: library start-up, CA file, connect and TLS set-up.
  state.counters["process_first_ms"] = processFirstMs;
  world.reset();
  ZelGm::Reset();
}
BENCHMARK(BM_Handshake)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_FirstHandshake(benchmark::State& state) {
  Environment& environment = Environment::Get();
  if (!environment.Ready()) {
    state.SkipWithError("the dev server did not start");
    return;
  }
  std::vector<double> samplesMs;
  for (auto _ : state) {
    auto world = OpenWorld();
    const auto elapsed = Handshake(*world, environment.Settings());
    if (!elapsed) {
      state.SkipWithError("a handshake failed");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(*elapsed).count());
    samplesMs.push_back(std::chrono::duration<double, std::milli>(*elapsed).count());
    world.reset();
    ZelGm::Reset();
  }
  ReportPercentiles(state, samplesMs);
}
BENCHMARK(BM_FirstHandshake)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

// Kill-and-restart soak of the progress, play-time and stats saves (CTest label "soak", not in
// the default run):
//
//   ctest --test-dir <build> -L soak --output-on-failure
//
// This process runs the dev server. A child process (this executable again, started with
// fork and exec so it shares no thread or lock with the server) plays levels as fast as it
// can with persistence on, sends progress, and notes every finished step in a ledger right
// after StopProgress returns. Each won level pays a fixed number of coins and raises the
// level in one save of the stats store; now and then the child kills itself between the two
// writes of that save. A quarter of the runs play offline, so they are killed during play
// before any handshake. The parent kills each child with SIGKILL after a random number of its
// frames, 200 times, then lets one last run deliver what is left. Then:
//   - every finished step in the ledger is held by the server at least once;
//   - after every run the coins are exactly one payment per won level (none paid twice, none
//     lost with its level);
//   - the play time the server holds is at least what the runs played, less one interval
//     (the most a kill may lose) per run;
//   - every store of the client still loads.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "GmTestFixture.h"
#include "TempDir.h"
#include "TestWorld.h"
#include "engine/io/KeyValueStore.h"
#include "engine/io/ObscuredStore.h"
#include "engine/io/PlayerPrefs.h"
#include "game/flow/models/PlayerData.h"
#include "game/flow/stats/PlayerStats.h"
#include "engine/net/WebRequestSystem.h"
#include "gm/GameSettings.h"
#include "gm/ZelGm.h"
#include "gm/ZelGmController.h"
#include "gm/ZelGmControllerBase.h"
#include "gm/ZelGmPlayerProgress.h"
#include "gm/ZelGmReporting.h"
#include "gm/ZelGmSessionReporting.h"
#include "utils/InternetConnectionController.h"

extern char** environ;  // NOLINT(readability-redundant-declaration): POSIX

namespace quendra::gmtest {
namespace {

using ZelkorGM::ZelGm;
using ZelkorGM::ZelGmPlayerProgress;

constexpr int kCycles = 200;
constexpr int kMaxFramesBeforeKill = 250;
constexpr int kTickFd = 100;
constexpr const char* kChildTest = "GmProgressSoakChild.Run";
// Half a second of play per frame: a run plays up to about two minutes, four intervals.
constexpr float kFrameSeconds = 0.5F;
// Ticks the child sends before each frame: while the play-time stopwatch may run, and before.
constexpr char kPlayingTick = 'p';
constexpr char kStartingTick = 't';
constexpr std::int32_t kCoinsPerLevel = 100;
constexpr const char* kStatsSecret = "soak-stats-secret";
constexpr const char* kDeviceId = "soak-device";

using Game::Scripts::Models::PlayerData;
using Velmora::Plugins::VelStats::PlayerStats;

// The coins and the level in the stats store, or a text telling why they cannot be read.
struct Bank {
  std::int32_t coins = 0;
  std::int32_t level = 1;
};

std::optional<Bank> ReadBank(engine::KeyValueStore& store) {
  auto obscured = engine::ObscuredStore::Create(store, kStatsSecret, kDeviceId);
  if (!obscured) return std::nullopt;
  return Bank{obscured->GetInt("CurrencyAmount", 0), obscured->GetInt("PlayerLevel", 1)};
}

const char* Env(const char* name) { return std::getenv(name); }

std::vector<std::string> StoreProblems(const std::filesystem::path& storeFile) {
  std::vector<std::string> problems;
  auto opened = engine::KeyValueStore::Open(storeFile);
  if (!opened) return {"the store does not open: " + opened.ErrorMessage()};
  const engine::KeyValueStore& store = opened.Value();
  if (store.MovedAsideFile()) problems.emplace_back("the store file was damaged and moved aside");
  for (const std::string_view key :
       {ZelGmPlayerProgress::PlayerProgressKey, ZelGmPlayerProgress::NonFinalizedPlayerProgressKey}) {
    if (!store.HasKey(key)) continue;
    ZelGmPlayerProgress::ProgressDictionary table;
    if (auto error = ZelGmPlayerProgress::ReadStoredTable(store.GetString(key), table)) {
      problems.push_back(std::string(key) + ": " + *error);
    }
  }
  if (store.HasKey(ZelkorGM::ZelGmSessionReporting::SentSessionDataKey)) {
    ZelkorGM::Models::UpdateSession::SentSessionDataContainer pending;
    if (auto error = ZelkorGM::ZelGmSessionReporting::ReadPendingEntries(
            store.GetString(ZelkorGM::ZelGmSessionReporting::SentSessionDataKey), pending)) {
      problems.push_back("gmSentImpressionData: " + *error);
    }
  }
  if (store.HasKey(ZelkorGM::ZelGmSessionReporting::RawImpressionDataKey)) {
    ZelkorGM::Models::UpdateSession::ImpressionDataContainer impressions;
    if (auto error = ZelkorGM::ZelGmSessionReporting::ReadImpressions(
            store.GetString(ZelkorGM::ZelGmSessionReporting::RawImpressionDataKey), impressions)) {
      problems.push_back("gmRawImpressionData: " + *error);
    }
  }
  return problems;
}

// ---- the child ----

void AppendLedger(int fd, const std::string& line) {
  const std::string text = line + "\n";
  // One write of a short line: whole or not at all, even when the process dies right after.
  [[maybe_unused]] const ssize_t written = ::write(fd, text.data(), text.size());
}

int RunChild(const std::filesystem::path& dir, bool final) {
  auto opened = engine::KeyValueStore::Open(dir / "client" / "prefs.sqlite3");
  if (!opened) return 2;
  engine::KeyValueStore store = std::move(opened).Value();
  engine::PlayerPrefs::Bind(&store);
  const int ledger = ::open((dir / "ledger.txt").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (ledger < 0) return 2;

  test::TestWorld world;
  const char* offline = Env("QUENDRA_GM_SOAK_OFFLINE");
  ZelkorUtils::InternetConnectionController::ReachabilitySource().SetOverride(
      offline != nullptr && std::string(offline) == "1" ? engine::NetworkReachability::NotReachable
                                                        : engine::NetworkReachability::ReachableViaLocalAreaNetwork);

  std::mt19937 random(static_cast<std::uint32_t>(std::strtoul(Env("QUENDRA_GM_SOAK_SEED"), nullptr, 10)));
  // The stats store on the same file, as in the game: a won level pays and moves on in one save.
  auto obscured = engine::ObscuredStore::Create(store, kStatsSecret, kDeviceId);
  if (!obscured) return 2;
  PlayerStats::UseStore(&obscured.Value());
  PlayerData::ResetRegistration();
  PlayerStats::Initialize(&PlayerData::Stats());
  PlayerData& data = PlayerData::Instance();
  const bool dieInSaves = std::uniform_int_distribution<int>(0, 3)(random) == 0;
  PlayerStats::SetWriteObserver([dieInSaves](const std::string& key) {
    // Between the coins and the level: the save must keep neither.
    if (dieInSaves && key == "CurrencyAmount") ::raise(SIGKILL);
  });
  const auto payLevel = [&] {
    data.SetCurrencyAmount(data.CurrencyAmount() + kCoinsPerLevel);
    data.SetPlayerLevel(data.PlayerLevel() + 1);
    PlayerStats::SaveLevelResult();
  };
  ZelkorGM::GmSettings settings;
  settings.trackerUrl = Env("QUENDRA_GM_SOAK_URL");
  settings.caFile = Env("QUENDRA_GM_SOAK_CA");
  settings.gameId = kGameId;
  settings.secretKey = kSecretKey;
  ZelkorGM::GameSettings gameSettings;
  gameSettings.PersistentProgressEnabled = true;
  world.Scene().CreateGameObject("ZelGmController").AddComponent<ZelkorGames::ZelGmController>(settings, gameSettings);
  ZelGmPlayerProgress& progress = *ZelGm::PlayerProgress();

  const auto frames = [&] { return std::uniform_int_distribution<int>(1, 20)(random); };
  const auto start = std::chrono::steady_clock::now();
  int framesLeft = frames();
  bool playing = false;
  while (true) {
    // The stopwatch runs from the controller's start-up; frames before it are not play.
    const char tick = ZelkorGM::ZelGmControllerBase::IsInitialized() ? kPlayingTick : kStartingTick;
    [[maybe_unused]] const ssize_t sent = ::write(kTickFd, &tick, 1);
    // Frames are paced by the network, as a game's are by the display: at most 2 ms each.
    ZelGm::WebRequests().WaitForActivity(std::chrono::milliseconds(2));
    world.Step(kFrameSeconds);
    if (final) {
      const ZelkorGM::ZelGmSessionReporting* session =
          ZelGm::Reporting() != nullptr ? &ZelGm::Reporting()->SessionReporting() : nullptr;
      const bool delivered =
          ZelGm::IsInitialized() && !engine::PlayerPrefs::HasKey(ZelGmPlayerProgress::PlayerProgressKey) &&
          session != nullptr && !session->IsSessionDataUpdateInProgress() && session->SentSessionData() == "{}" &&
          session->Duration() == 0;
      if (delivered) return 0;
      if (std::chrono::steady_clock::now() - start > std::chrono::seconds(30)) return 3;
      continue;
    }
    if (!playing) {
      const bool gameStartDone = progress.IsGameStartTracked();
      progress.StartProgress();
      playing = true;
      if (!gameStartDone && progress.IsGameStartTracked()) AppendLedger(ledger, "GameStart1");
      continue;
    }
    if (--framesLeft > 0) continue;
    framesLeft = frames();
    const std::string step = ZelGmPlayerProgress::LevelStepName(progress.CurrentProgressLevel());
    if (!progress.NonFinalizedProgress().ContainsKey(step)) {
      progress.StartProgress();
      continue;
    }
    const int status = std::uniform_int_distribution<int>(0, 2)(random);
    progress.StopProgress(status);
    AppendLedger(ledger, step + (status == 1 ? "1" : "0"));
    if (status == 1) payLevel();
    progress.StartProgress();
    if (std::uniform_int_distribution<int>(0, 7)(random) == 0) {
      world.World().SetPaused(true);
      world.World().SetPaused(false);
    }
  }
}

// Started by the soak below, never on its own.
TEST(GmProgressSoakChild, Run) {
  const char* dir = Env("QUENDRA_GM_SOAK_DIR");
  if (dir == nullptr) GTEST_SKIP() << "runs only as the child of the progress soak";
  const char* final = Env("QUENDRA_GM_SOAK_FINAL");
  std::_Exit(RunChild(dir, final != nullptr && std::string(final) == "1"));
}

// ---- the parent ----

struct Child {
  pid_t pid = -1;
  int ticks = -1;  // read end of the child's frame ticks
};

Child Spawn(const std::filesystem::path& dir, const gmdev::DevServer& server, std::uint32_t seed, bool final,
            bool offline = false) {
  // Everything the child needs is prepared before fork: between fork and exec only
  // async-signal-safe calls are allowed in a process that has other threads.
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  env.push_back("QUENDRA_GM_SOAK_DIR=" + dir.string());
  env.push_back("QUENDRA_GM_SOAK_URL=" + server.BaseUrl());
  env.push_back("QUENDRA_GM_SOAK_CA=" + server.CaFile().string());
  env.push_back("QUENDRA_GM_SOAK_SEED=" + std::to_string(seed));
  env.push_back(std::string("QUENDRA_GM_SOAK_FINAL=") + (final ? "1" : "0"));
  env.push_back(std::string("QUENDRA_GM_SOAK_OFFLINE=") + (offline ? "1" : "0"));
  std::vector<char*> envp;
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string exe = "/proc/self/exe";
  std::string filter = std::string("--gtest_filter=") + kChildTest;
  std::vector<char*> argv{exe.data(), filter.data(), nullptr};

  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return {};
  const int log = ::open((dir / "child.log").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipeFds[1], kTickFd);
    if (log >= 0) {
      ::dup2(log, STDOUT_FILENO);
      ::dup2(log, STDERR_FILENO);
    }
    ::execve(exe.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  if (log >= 0) ::close(log);
  return {pid, pipeFds[0]};
}

// Reads ticks until count arrived, the child ended (false) or the wall-clock limit passed;
// counts the frames that were play.
bool WaitForTicks(int fd, int count, std::chrono::seconds limit, int* playing = nullptr) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int seen = 0;
  char buffer[256];
  while (seen < count) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return true;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    const ssize_t n = ::read(fd, buffer, sizeof(buffer));
    if (n <= 0) return false;
    seen += static_cast<int>(n);
    if (playing != nullptr) *playing += static_cast<int>(std::count(buffer, buffer + n, kPlayingTick));
  }
  return true;
}

int Reap(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  return status;
}

TEST(GmProgressSoak, KilledAndRestartedClientLosesNoFinishedRecord) {
  test::TempDir dir;
  std::filesystem::create_directories(dir / "client");
  gmdev::DevServerConfig config;
  config.dataDir = dir / "server";
  config.logRequests = false;
  config.holdLimit = std::chrono::seconds(1);
  config.games.push_back(GmTest::Game());
  gmdev::DevServer server(config);
  ASSERT_TRUE(server.Start().HasValue());

  std::mt19937 random(20240101U);
  const auto seed = [&] { return static_cast<std::uint32_t>(random()); };
  int killedMidRun = 0;
  int offlineRuns = 0;
  double playedSeconds = 0.0;
  double mayBeLost = 0.0;
  const std::filesystem::path storeFile = dir / "client" / "prefs.sqlite3";
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    const bool offline = std::uniform_int_distribution<int>(0, 3)(random) == 0;
    offlineRuns += offline ? 1 : 0;
    const Child child = Spawn(dir.Path(), server, seed(), /*final=*/false, offline);
    ASSERT_GT(child.pid, 0) << "cannot start the child";
    const int frames = std::uniform_int_distribution<int>(1, kMaxFramesBeforeKill)(random);
    int playing = 0;
    WaitForTicks(child.ticks, frames, std::chrono::seconds(30), &playing);
    ::kill(child.pid, SIGKILL);
    const int status = Reap(child.pid);
    ::close(child.ticks);
    // Killed by the parent, or by itself inside a save: nothing else may end it.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "cycle " << cycle << ": the child ended by itself (status " << status << "), see "
        << (dir / "child.log").string();
    ++killedMidRun;
    // The last frame may not have run; a kill loses at most one interval, and rounding half a second.
    const double played = std::max(0, playing - 1) * static_cast<double>(kFrameSeconds);
    playedSeconds += played;
    mayBeLost += std::min(played, ZelkorGM::ZelGmSessionReporting::SendSessionDataInterval + 0.5);

    auto opened = engine::KeyValueStore::Open(storeFile);
    ASSERT_TRUE(opened.Ok()) << "cycle " << cycle << ": " << opened.ErrorMessage();
    const std::optional<Bank> bank = ReadBank(opened.Value());
    ASSERT_TRUE(bank.has_value());
    ASSERT_EQ(bank->coins, kCoinsPerLevel * (bank->level - 1))
        << "cycle " << cycle << ": level " << bank->level << " with " << bank->coins << " coins";
  }

  const Child last = Spawn(dir.Path(), server, seed(), /*final=*/true);
  ASSERT_GT(last.pid, 0);
  WaitForTicks(last.ticks, 1 << 30, std::chrono::seconds(60));
  ::kill(last.pid, SIGKILL);  // no effect when it has ended
  const int status = Reap(last.pid);
  ::close(last.ticks);
  ASSERT_TRUE(WIFEXITED(status)) << "the last run was killed (status " << status << ")";
  ASSERT_EQ(WEXITSTATUS(status), 0) << "the last run could not deliver the stored records";

  std::map<std::string, int> finished;
  std::ifstream ledger(dir / "ledger.txt");
  for (std::string line; std::getline(ledger, line);) ++finished[line];
  std::map<std::string, int> held;
  for (const gmdev::ProgressRecord& record : server.ProgressRecords()) {
    held[record.stepName + std::to_string(record.status)] += record.stepCount;
  }
  int total = 0;
  for (const auto& [key, count] : finished) {
    total += count;
    EXPECT_GE(held[key], count) << key << ": finished " << count << " times, the server holds " << held[key];
  }
  std::printf("soak: finished %d, server records %zu, requests %zu, sends %zu\n", total,
              server.ProgressRecords().size(), server.Received().size(),
              server.Received("updatePlayerProgress").size());
  EXPECT_EQ(killedMidRun, kCycles);
  EXPECT_GT(total, kCycles / 2) << "the children finished too few steps to test anything";
  EXPECT_LE(finished["GameStart1"], 1) << "\"GameStart\" is finished once per installation";

  // Play time: what the server holds, each entry key once.
  std::map<std::string, int> entries;
  for (const gmdev::SessionDataRecord& record : server.SessionData()) entries[record.key] = record.duration;
  double reported = 0.0;
  for (const auto& [key, duration] : entries) reported += duration;
  std::printf("soak: played %.0f s in %d runs (%d offline), the server holds %.0f s in %zu entries\n", playedSeconds,
              kCycles, offlineRuns, reported, entries.size());
  EXPECT_GE(reported, playedSeconds - mayBeLost) << "more play time was lost than one interval per kill";
  EXPECT_GT(playedSeconds, 20.0 * kCycles) << "the runs played too little to test the play time";

  const std::vector<std::string> problems = StoreProblems(dir / "client" / "prefs.sqlite3");
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

}  // namespace
}  // namespace quendra::gmtest

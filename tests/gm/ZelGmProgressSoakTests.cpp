// Kill-and-restart soak of the progress reporting (CTest label "soak", not in the default run):
//
//   ctest --test-dir <build> -L soak --output-on-failure
//
// This process runs the dev server. A child process (this executable again, started with
// fork and exec so it shares no thread or lock with the server) plays levels as fast as it
// can with persistence on, sends progress, and notes every finished step in a ledger right
// after StopProgress returns. The parent kills it with SIGKILL after a random number of its
// frames, 200 times, then lets one last run deliver what is left. Every finished step in the
// ledger must then be held by the server at least once, and every store of the client must
// still load.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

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
#include "engine/io/PlayerPrefs.h"
#include "engine/net/WebRequestSystem.h"
#include "gm/GameSettings.h"
#include "gm/ZelGm.h"
#include "gm/ZelGmController.h"
#include "gm/ZelGmControllerBase.h"
#include "gm/ZelGmPlayerProgress.h"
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
  ZelkorUtils::InternetConnectionController::ReachabilitySource().SetOverride(
      engine::NetworkReachability::ReachableViaLocalAreaNetwork);
  ZelkorGM::GmSettings settings;
  settings.trackerUrl = Env("QUENDRA_GM_SOAK_URL");
  settings.caFile = Env("QUENDRA_GM_SOAK_CA");
  settings.gameId = kGameId;
  settings.secretKey = kSecretKey;
  ZelkorGM::GameSettings gameSettings;
  gameSettings.PersistentProgressEnabled = true;
  world.Scene().CreateGameObject("ZelGmController").AddComponent<ZelkorGames::ZelGmController>(settings, gameSettings);
  ZelGmPlayerProgress& progress = *ZelGm::PlayerProgress();

  std::mt19937 random(static_cast<std::uint32_t>(std::strtoul(Env("QUENDRA_GM_SOAK_SEED"), nullptr, 10)));
  const auto frames = [&] { return std::uniform_int_distribution<int>(1, 20)(random); };
  const auto start = std::chrono::steady_clock::now();
  int framesLeft = frames();
  bool playing = false;
  while (true) {
    const char tick = 't';
    [[maybe_unused]] const ssize_t sent = ::write(kTickFd, &tick, 1);
    // Frames are paced by the network, as a game's are by the display: at most 2 ms each.
    ZelGm::WebRequests().WaitForActivity(std::chrono::milliseconds(2));
    world.Step();
    if (final) {
      const bool delivered = ZelGm::IsInitialized() && !engine::PlayerPrefs::HasKey(ZelGmPlayerProgress::PlayerProgressKey);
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

Child Spawn(const std::filesystem::path& dir, const gmdev::DevServer& server, std::uint32_t seed, bool final) {
  // Everything the child needs is prepared before fork: between fork and exec only
  // async-signal-safe calls are allowed in a process that has other threads.
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  env.push_back("QUENDRA_GM_SOAK_DIR=" + dir.string());
  env.push_back("QUENDRA_GM_SOAK_URL=" + server.BaseUrl());
  env.push_back("QUENDRA_GM_SOAK_CA=" + server.CaFile().string());
  env.push_back("QUENDRA_GM_SOAK_SEED=" + std::to_string(seed));
  env.push_back(std::string("QUENDRA_GM_SOAK_FINAL=") + (final ? "1" : "0"));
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

// Reads ticks until count arrived, the child ended (false) or the wall-clock limit passed.
bool WaitForTicks(int fd, int count, std::chrono::seconds limit) {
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
  config.games.push_back(GmTest::Game());
  gmdev::DevServer server(config);
  ASSERT_TRUE(server.Start().HasValue());

  std::mt19937 random(20240101U);
  const auto seed = [&] { return static_cast<std::uint32_t>(random()); };
  int killedMidRun = 0;
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    const Child child = Spawn(dir.Path(), server, seed(), /*final=*/false);
    ASSERT_GT(child.pid, 0) << "cannot start the child";
    const int frames = std::uniform_int_distribution<int>(1, kMaxFramesBeforeKill)(random);
    const bool stillRunning = WaitForTicks(child.ticks, frames, std::chrono::seconds(30));
    ::kill(child.pid, SIGKILL);
    const int status = Reap(child.pid);
    ::close(child.ticks);
    ASSERT_TRUE(stillRunning && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "cycle " << cycle << ": the child ended by itself (status " << status << "), see "
        << (dir / "child.log").string();
    ++killedMidRun;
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

  const std::vector<std::string> problems = StoreProblems(dir / "client" / "prefs.sqlite3");
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

}  // namespace
}  // namespace quendra::gmtest

// SIGTERM and SIGINT are quit requests: the game saves, logs "Quendra stopped" and exits with 0,
// instead of dying where it stands. The game runs headless as a child process with its own save
// folder and a GM address that refuses at once, so it plays offline.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "TempDir.h"
#include "engine/io/KeyValueStore.h"

namespace {

std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Starts the game; its output goes to out.txt in dir.
pid_t StartGame(const std::filesystem::path& dir) {
  const std::string save = "QUENDRA_SAVE_DIR=" + (dir / "save").string();
  const std::string home = "HOME=" + dir.string();
  const std::string config = "XDG_CONFIG_HOME=" + (dir / "config").string();
  const std::string out = (dir / "out.txt").string();
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  ::unsetenv("QUENDRA_SETTINGS");
  ::putenv(const_cast<char*>(save.c_str()));
  ::putenv(const_cast<char*>(home.c_str()));
  ::putenv(const_cast<char*>(config.c_str()));
  ::setenv("QUENDRA_GM_TRACKER_URL", "https://127.0.0.1:9/tracker", 1);
  if (std::freopen(out.c_str(), "w", stdout) == nullptr || std::freopen(out.c_str(), "a", stderr) == nullptr) {
    ::_exit(126);
  }
  ::execl(QUENDRA_GAME_EXECUTABLE, QUENDRA_GAME_EXECUTABLE, "--headless", "--autoplay", static_cast<char*>(nullptr));
  ::_exit(127);
}

// Waits (in wall time: the game is another process) until the log file holds text.
bool WaitForLog(const std::filesystem::path& log, const std::string& text, pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    if (ReadText(log).find(text) != std::string::npos) return true;
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST(QuitSignalTest, TermAndIntSaveLogStoppedAndExitWithZero) {
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    quendra::test::TempDir dir;
    const pid_t pid = StartGame(dir.Path());
    ASSERT_GT(pid, 0);
    const auto log = dir / "save" / "quendra.log";
    const bool started = WaitForLog(log, " started", pid);
    ::kill(pid, signal);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(started) << ReadText(dir / "out.txt");
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << ReadText(dir / "out.txt");
    const std::string text = ReadText(log);
    EXPECT_NE(text.find("Quit requested by signal " + std::to_string(signal)), std::string::npos) << text;
    EXPECT_NE(text.find("Quendra stopped"), std::string::npos) << text;
    auto store = engine::KeyValueStore::Open(dir / "save" / "save.db");
    ASSERT_TRUE(store.Ok()) << store.ErrorMessage();
    EXPECT_FALSE(store->MovedAsideFile().has_value());
    EXPECT_GE(store->Count(), 10U);  // every stat was saved
  }
}

}  // namespace

// Kill-and-reopen: a child process commits increasing values and reports each
// one on a pipe after Set returns; the parent kills it with SIGKILL at seeded
// random moments and checks that the reopened store holds every reported
// commit. The short real-time waits are what place the kills at random points
// of the child's write loop.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "IoTestSupport.h"
#include "engine/io/KeyValueStore.h"

namespace engine {
namespace {

using test::IoLogCapture;
using test::TempDir;

constexpr int kCycles = 50;
constexpr int kMaxDelayMicroseconds = 12000;
constexpr const char* kCounterKey = "counter";

std::string Payload(std::int64_t value) { return std::to_string(value) + std::string(600, '#'); }

[[noreturn]] void RunWriter(const std::filesystem::path& path, int reportFd) {
  auto store = KeyValueStore::Open(path);
  if (!store) {
    ::_exit(2);
  }
  for (std::int64_t value = store->GetLong(kCounterKey) + 1;; ++value) {
    // A rotating set of larger entries makes the WAL grow and checkpoint while being killed.
    if (!store->SetString("payload" + std::to_string(value % 8), Payload(value)).Ok() ||
        !store->SetLong(kCounterKey, value).Ok()) {
      ::_exit(3);
    }
    if (::write(reportFd, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) {
      ::_exit(4);
    }
  }
}

// The last complete value on the pipe, or fallback when the child reported none.
std::int64_t LastReported(int readFd, std::int64_t fallback) {
  std::int64_t last = fallback;
  std::int64_t value = 0;
  while (::read(readFd, &value, sizeof value) == static_cast<ssize_t>(sizeof value)) {
    last = value;
  }
  return last;
}

TEST(KeyValueStoreCrashTest, KilledWriterNeverLosesAReportedCommit) {
  TempDir dir;
  const auto path = dir / "prefs.db";
  std::mt19937 random(20240611U);
  std::uniform_int_distribution<int> delay(0, kMaxDelayMicroseconds);
  std::int64_t committed = 0;
  int cyclesWithProgress = 0;

  for (int cycle = 0; cycle < kCycles; ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle));
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      RunWriter(path, fds[1]);
    }
    ::close(fds[1]);
    // The kill lands at a random moment after the writer's first commit, however slowly a loaded machine
    // starts the child: the wait for that commit is not part of the random delay.
    std::int64_t first = committed;
    const bool started = ::read(fds[0], &first, sizeof first) == static_cast<ssize_t>(sizeof first);
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer exited early with status " << WEXITSTATUS(status);
    ASSERT_TRUE(started) << "the writer reported no commit";
    const std::int64_t reported = LastReported(fds[0], first);
    ::close(fds[0]);
    cyclesWithProgress += reported > committed ? 1 : 0;

    IoLogCapture log;
    auto store = KeyValueStore::Open(path);
    ASSERT_TRUE(store.Ok()) << store.ErrorMessage();
    EXPECT_FALSE(store->MovedAsideFile().has_value());
    const std::int64_t stored = store->GetLong(kCounterKey);
    // The child may have committed one value it had no time to report.
    ASSERT_GE(stored, reported);
    ASSERT_LE(stored, reported + 1);
    // The payload committed just before the counter value is there too.
    const std::string payload = store->GetString("payload" + std::to_string(stored % 8));
    if (stored > 0) {
      EXPECT_EQ(payload, Payload(stored));
    }
    committed = stored;
  }
  // Most kills must land inside the write loop, not before the first commit.
  EXPECT_GT(cyclesWithProgress, kCycles / 2);
}

}  // namespace
}  // namespace engine

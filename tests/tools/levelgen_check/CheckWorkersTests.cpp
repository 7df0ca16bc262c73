// levelgen check runs each bot's run in its own worker process; its table is the same whether one worker
// plays them all in turn or several play them at once. The full sweep of the shipped levels is a soak test.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

/// The standard output of a command (its standard error is left out: it carries the wall time).
std::string Output(const std::string& command, int& status) {
  std::string out;
  FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  status = ::pclose(pipe);
  return out;
}

TEST(LevelgenCheck, TheTableIsTheSameForAnyNumberOfWorkers) {
  const std::string check = std::string(LEVELGEN_BINARY) + " check -v";
  int one = -1;
  int four = -1;
  const std::string serial = Output(check + " -j 1 01", one);
  const std::string parallel = Output(check + " -j 4 01", four);
  ASSERT_NE(serial.find("\n01 "), std::string::npos) << serial;
  EXPECT_EQ(serial, parallel);
  EXPECT_EQ(one, four);
}

// The full sweep: every shipped level with the four bots, judged by its rules (a soak test: about a
// minute under the sanitizers).
TEST(LevelgenCheckSoak, EveryShippedLevelPassesItsRules) {
  int status = -1;
  const std::string table = Output(std::string(LEVELGEN_BINARY) + " check", status);
  EXPECT_EQ(status, 0) << table;
}

}  // namespace

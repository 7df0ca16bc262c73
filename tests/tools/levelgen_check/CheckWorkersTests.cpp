// levelgen check runs each bot's run in its own worker process; its table is the same whether one worker
// plays them all in turn or several play them at once. The full sweep of the shipped levels is a soak test.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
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

/// The searching bot's timing per flight in a table row of `level` ("" when the row is missing).
std::string SearchingChoices(const std::string& table, const std::string& level) {
  const std::size_t row = table.find("\n" + level + " ");
  if (row == std::string::npos) return "";
  const std::string line = table.substr(row + 1, table.find('\n', row + 1) - row - 1);
  std::istringstream words(line);
  std::string word;
  for (int column = 0; column < 6 && words >> word; ++column) {
  }
  std::getline(words >> std::ws, word);
  return word;
}

TEST(LevelgenCheck, TheTableIsTheSameForAnyNumberOfWorkers) {
  // Two levels, so that with four workers they play at once.
  const std::string check = std::string(LEVELGEN_BINARY) + " check -v";
  int one = -1;
  int four = -1;
  const std::string serial = Output(check + " -j 1 01 02", one);
  const std::string parallel = Output(check + " -j 4 01 02", four);
  ASSERT_NE(serial.find("\n01 "), std::string::npos) << serial;
  ASSERT_NE(serial.find("\n02 "), std::string::npos) << serial;
  EXPECT_EQ(serial, parallel);
  EXPECT_EQ(one, four);
  // The searching bot picks its timing flight by flight: on these levels some flights are best played with
  // another timing than the diver's, others with the diver's.
  bool mixed = false;
  for (const char* level : {"01", "02"}) {
    const std::string choices = SearchingChoices(serial, level);
    mixed = mixed || (choices.find('.') != std::string::npos && choices.find_first_not_of('.') != std::string::npos);
  }
  EXPECT_TRUE(mixed) << serial;
}

// The full sweep: every shipped level with the four bots, judged by its rules (a soak test: about a
// minute under the sanitizers).
TEST(LevelgenCheckSoak, EveryShippedLevelPassesItsRules) {
  int status = -1;
  const std::string table = Output(std::string(LEVELGEN_BINARY) + " check", status);
  EXPECT_EQ(status, 0) << table;
}

}  // namespace

// The local analytics log: one JSON object per line in the save directory.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "TempDir.h"
#include "analytics/Sdk/AnalyticsLog.h"
#include "utils/JsonValue.h"

namespace quendra::analyticstest {
namespace {

using ZelkorAnalytics::Sdk::AnalyticsLog;

// Points QUENDRA_SAVE_DIR at a folder for the test's lifetime and restores the previous value.
class SaveDirOverride {
 public:
  // Must be built before the code that looks the variable up, and it has to outlive that code,
  // because the destructor changes the environment back.
  explicit SaveDirOverride(const std::filesystem::path& dir) {
    // Copied into a string because a later setenv may invalidate the pointer getenv returned. An
    // unset variable leaves the optional empty, which is how the destructor tells "unset" from
    // "set to an empty string".
    if (const char* previous = std::getenv("QUENDRA_SAVE_DIR")) _previous = previous;
    ::setenv("QUENDRA_SAVE_DIR", dir.c_str(), 1);
  }
  ~SaveDirOverride() {
    if (_previous) {
      ::setenv("QUENDRA_SAVE_DIR", _previous->c_str(), 1);
    } else {
      ::unsetenv("QUENDRA_SAVE_DIR");
    }
  }
  // A copy would restore the environment a second time, possibly while the original override is
  // still meant to hold.
  SaveDirOverride(const SaveDirOverride&) = delete;
  SaveDirOverride& operator=(const SaveDirOverride&) = delete;

 private:
  std::optional<std::string> _previous;
};

class AnalyticsLogTest : public ::testing::Test {
 protected:
  // The log is used through static calls, so its state would otherwise leak from one test into the
  // next.
  void SetUp() override { AnalyticsLog::Reset(); }
  void TearDown() override { AnalyticsLog::Reset(); }
  test::TempDir _dir;
};

TEST_F(AnalyticsLogTest, RecordsGoToTheSaveDirectoryOneObjectPerLine) {
  SaveDirOverride save(_dir.Path());
  AnalyticsLog::Append("GameAnalytics", "NewDesignEvent", {{"eventId", "Level:Start"}});
  AnalyticsLog::Append("AppsFlyer", "sendEvent",
                       {{"eventName", "line\nbreak"}, {"eventValues", ZelkorUtils::JsonMap{}}});

  ASSERT_EQ(AnalyticsLog::FilePath(), _dir / "analytics.jsonl");
  std::ifstream in(_dir / "analytics.jsonl");
  std::string line;
  int lines = 0;
  while (std::getline(in, line)) {
    // The second record holds a raw line feed in eventName. Written unescaped it would split the
    // record, giving three lines and failing the brace checks.
    ++lines;
    EXPECT_EQ(line.front(), '{');
    EXPECT_EQ(line.back(), '}');
  }
  EXPECT_EQ(lines, 2);

  const auto records = AnalyticsLog::ReadAll();
  ASSERT_EQ(records.size(), 2U);
  // Checks order as well as presence: the log's own three members come first, then the caller's.
  std::vector<std::string> keys;
  for (const auto& [key, value] : records[0]) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"timeMs", "service", "call", "eventId"}));
  EXPECT_EQ(records[0].Find("eventId")->ToText(), "Level:Start");
  EXPECT_GT(records[0].Find("timeMs")->AsInteger().value_or(0), 0);
  EXPECT_EQ(records[1].Find("eventName")->ToText(), "line\nbreak");
}

TEST_F(AnalyticsLogTest, AFullFileIsRotatedBeforeTheNextRecord) {
  AnalyticsLog::UseDirectory(_dir.Path());
  {
    std::ofstream full(_dir / "analytics.jsonl", std::ios::binary);
    // MaxFileBytes spaces plus the newline make the file one byte larger than the limit. The
    // enclosing block closes the stream, so all bytes are on disk before Append looks at the file.
    full << std::string(AnalyticsLog::MaxFileBytes, ' ') << '\n';
  }
  AnalyticsLog::Append("Facebook", "ActivateApp");
  EXPECT_TRUE(std::filesystem::exists(_dir / "analytics.jsonl.1"));
  EXPECT_EQ(AnalyticsLog::ReadAll().size(), 1U);
}

}  // namespace
}  // namespace quendra::analyticstest

/*
 * Checks which log lines get through at a given level, which channel they reach and how their text
 * is put together. PrintAll sends one line of each kind through a new ZelLog and returns what the
 * capture saw. The static IsDebugModeOn switch gates the output, so the fixture turns it on before
 * a test and off afterwards.
 */
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "runtime/ZelLog.h"

namespace {

using ZelkorLog::DebugLevels;
using ZelkorLog::ZelLog;

class ZelLogTest : public testing::Test {
 protected:
  void SetUp() override { ZelLog::IsDebugModeOn = true; }
  void TearDown() override { ZelLog::IsDebugModeOn = false; }
  std::vector<engine::LogCapture::Line> PrintAll(DebugLevels level) {
    // Without this, lines of an earlier call in the same test would be counted again.
    capture.Clear();
    ZelLog log("C", level);
    log.Debug("d");
    log.Info("i");
    log.Warning("w");
    log.Error("e");
    return capture.Lines();
  }
  engine::LogCapture capture;
};

TEST_F(ZelLogTest, LevelIsAFloor) {
  struct Case {
    DebugLevels level;
    std::vector<std::string> lines;
  };
  // None lets through the same four lines as Debug, Exception keeps just the error line as Error
  // does, and Special silences even errors.
  const Case cases[] = {
      {DebugLevels::None, {"[DEBUG] [C] : d", "[C] : i", "[C] : w", "[C] : e"}},
      {DebugLevels::Debug, {"[DEBUG] [C] : d", "[C] : i", "[C] : w", "[C] : e"}},
      {DebugLevels::Info, {"[C] : i", "[C] : w", "[C] : e"}},
      {DebugLevels::Warning, {"[C] : w", "[C] : e"}},
      {DebugLevels::Exception, {"[C] : e"}},
      {DebugLevels::Error, {"[C] : e"}},
      {DebugLevels::Special, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.level));
    std::vector<std::string> texts;
    for (const auto& line : PrintAll(c.level)) texts.push_back(line.text);
    EXPECT_EQ(texts, c.lines);
  }
}

TEST_F(ZelLogTest, ChannelsFollowTheLevel) {
  const auto lines = PrintAll(DebugLevels::None);
  ASSERT_EQ(lines.size(), 4U);
  EXPECT_EQ(lines[0].channel, engine::LogChannel::Warning);  // debug lines go to the warning channel
  EXPECT_EQ(lines[1].channel, engine::LogChannel::Info);
  EXPECT_EQ(lines[2].channel, engine::LogChannel::Warning);
  EXPECT_EQ(lines[3].channel, engine::LogChannel::Error);
}

TEST_F(ZelLogTest, LineFormatWithAndWithoutNameAndPrefix) {
  ZelLog named("PopupManager", DebugLevels::Info);
  EXPECT_EQ(named.FormatLine("Opened", "Open"), "[PopupManager] [Open]: Opened");
  // The space after the bracket belongs to ComponentName, so it stays when the prefix is empty.
  EXPECT_EQ(named.FormatLine("Opened", ""), "[PopupManager] : Opened");
  EXPECT_EQ(named.ComponentName(), "[PopupManager] ");
  ZelLog unnamed("", DebugLevels::Info);
  EXPECT_EQ(unnamed.ComponentName(), "");
  unnamed.Info("x");
  ASSERT_EQ(capture.Lines().size(), 1U);
  EXPECT_EQ(capture.Lines()[0].text, ": x");
}

TEST_F(ZelLogTest, NothingPrintsWhileDebugModeIsOff) {
  // Undoes SetUp; at level None the four lines would otherwise be printed.
  ZelLog::IsDebugModeOn = false;
  EXPECT_TRUE(PrintAll(DebugLevels::None).empty());
}

}  // namespace

/*
 * Checks the text format of replay files in both directions. A sample run is written out, parsed
 * and compared field by field, and the same written text, damaged in one place at a time, then
 * serves as the source of most of the bad files. Because the expected errors carry line numbers,
 * the layout of the sample's text is part of the tests: adding or removing an entry in the sample
 * shifts those numbers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/replay/ReplayFile.h"

namespace {

using CpiTemplate::Game::Scripts::ReplayEntry;
using CpiTemplate::Game::Scripts::ReplayFile;
using CpiTemplate::Game::Scripts::ReplayInput;
using engine::InputEvent;
using engine::InputEventKind;
using engine::TouchPhase;

// The values sit at the edges of what the text must carry: the largest 64-bit seed, floats such as
// 0.1 and 1e-7 that have no exact binary form, a negative position, two inputs on one frame whose
// order matters, and checksums of zero and all ones.
ReplayFile Sample() {
  ReplayFile f;
  f.GameVersion = "0.1.0";
  f.Seed = 18446744073709551615ULL;
  f.Level = "07";
  f.Stats = {{"PlayerLevel", "7"}, {"FirstLevelCompleted", "true"}};
  f.Inputs = {
      ReplayInput{31, InputEvent{InputEventKind::MouseButton, 0, true, TouchPhase::Began, {225.0F, 292.5F}}},
      ReplayInput{31, InputEvent{InputEventKind::MouseMove, 0, false, TouchPhase::Began, {0.1F, 1e-7F}}},
      ReplayInput{40, InputEvent{InputEventKind::Touch, 3, false, TouchPhase::Canceled, {-1.5F, 3.25F}}},
      ReplayInput{52, InputEvent{InputEventKind::Key, 293, false, TouchPhase::Began, {}}},
  };
  f.Journal = {ReplayEntry{31, "start"}, ReplayEntry{35, "zone x5"}, ReplayEntry{52, "path+ Path 0"}};
  f.ChecksumStart = 50;
  // Ten checksums for frames 50 to 59. They spread over two lines, eight for frames 50 to 57 and
  // the rest from frame 58, and the bad checksum cases below rely on that split.
  f.Checksums = {0x0badf00dU, 0U, 0xffffffffU, 1U, 2U, 3U, 4U, 5U, 6U, 7U};
  f.End = {1764, 17, 303, 303, 45};
  return f;
}

TEST(ReplayFile, WrittenTextParsesBackToTheSameRunBitForBit) {
  const ReplayFile f = Sample();
  const std::string text = f.Write();
  // The last argument is the running game's version; it has to equal the recorded one or the file
  // is refused.
  auto parsed = ReplayFile::Parse(text, "sample.replay", "0.1.0");
  ASSERT_TRUE(parsed) << parsed.ErrorMessage();
  const ReplayFile& g = parsed.Value();
  EXPECT_EQ(g.GameVersion, f.GameVersion);
  EXPECT_EQ(g.Seed, f.Seed);
  EXPECT_EQ(g.Level, f.Level);
  EXPECT_EQ(g.Stats, f.Stats);
  // An assertion rather than an expectation, since the loop below indexes both lists by the same
  // position.
  ASSERT_EQ(g.Inputs.size(), f.Inputs.size());
  for (std::size_t i = 0; i < f.Inputs.size(); ++i) {
    EXPECT_EQ(g.Inputs[i].Frame, f.Inputs[i].Frame);
    EXPECT_EQ(g.Inputs[i].Event, f.Inputs[i].Event) << "input " << i;
  }
  EXPECT_EQ(g.Journal, f.Journal);
  EXPECT_EQ(g.ChecksumStart, f.ChecksumStart);
  EXPECT_EQ(g.Checksums, f.Checksums);
  EXPECT_EQ(g.End, f.End);
  // Writing the parsed run again must give the identical text, which also covers any written field
  // that the comparisons above leave out.
  EXPECT_EQ(g.Write(), text);
}

// Bad files: each gives an error that names the file and the line, and none crashes.
TEST(ReplayFile, BadFilesAreRefusedWithTheLineAndTheFault) {
  const std::string good = Sample().Write();
  // Rebuilds the good text with one line swapped, counting lines from 1 as the error messages do.
  // It needs a text that ends in a newline: without one, find returns npos, end + 1 wraps to 0 and
  // the loop starts over.
  auto replaceLine = [&](int lineNumber, const std::string& with) {
    std::string out;
    std::size_t pos = 0;
    for (int n = 1; pos < good.size(); ++n) {
      const std::size_t end = good.find('\n', pos);
      out += n == lineNumber ? with : good.substr(pos, end - pos);
      out += '\n';
      pos = end + 1;
    }
    return out;
  };
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  const std::vector<Case> cases{
      {"empty", "", "x.replay: empty file"},
      {"not a replay", "hello world\n", "x.replay:1: not a replay file"},
      {"newer format", replaceLine(1, "quendra-replay 2"), "x.replay:1: replay format '2'"},
      {"another game version", replaceLine(2, "version 0.0.9"),
       "x.replay:2: recorded by Quendra 0.0.9, but this is Quendra 0.1.0"},
      {"truncated", good.substr(0, good.find("\nend ") + 1), "x.replay:15: truncated"},
      {"truncated mid-line", good.substr(0, good.find("\nend ") + 8), "x.replay:16: the end line must read"},
      {"frame going backwards", replaceLine(14, "ev 30 path+ Path 0"),
       "x.replay:14: frame 30 goes backwards (the line before was at frame 52)"},
      {"frame not a number", replaceLine(7, "in 3x mouse 0 down 1 2"), "x.replay:7: '3x' is not a frame number"},
      {"unknown entry", replaceLine(5, "jump 5"), "x.replay:5: unknown entry 'jump'"},
      {"bad position", replaceLine(7, "in 31 mouse 0 down 225 far"), "x.replay:7: '225 far' is not a screen position"},
      {"bad mouse button", replaceLine(7, "in 31 mouse 9 down 1 2"), "x.replay:7: '9' is not a mouse button"},
      {"bad touch phase", replaceLine(11, "in 40 touch 3 wiggle 1 2"), "x.replay:11: 'wiggle' is not a touch phase"},
      {"something after the end", good + "ev 2000 start\n", "x.replay:17: nothing may follow the end line"},
      {"a frame's checksum missing", replaceLine(15, "sum 60 00000000"),
       "x.replay:15: the checksums go on at frame 60, but the line before ended before frame 58"},
      {"bad checksum", replaceLine(15, "sum 58 zz"), "x.replay:15: 'zz' is not a checksum"},
      {"seed out of range", replaceLine(3, "seed 18446744073709551616"), "x.replay:3: the seed line needs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto parsed = ReplayFile::Parse(c.text, "x.replay", "0.1.0");
    // Stops the test if a bad file is accepted, because there would be no error message to read
    // below.
    ASSERT_FALSE(parsed);
    EXPECT_NE(parsed.ErrorMessage().find(c.expected), std::string::npos) << parsed.ErrorMessage();
  }
}

TEST(ReplayFile, AMissingFileIsAnErrorNamingIt) {
  auto loaded = ReplayFile::Load("no/such/file.replay", "0.1.0");
  ASSERT_FALSE(loaded);
  EXPECT_NE(loaded.ErrorMessage().find("'no/such/file.replay' cannot be opened"), std::string::npos);
}

}  // namespace

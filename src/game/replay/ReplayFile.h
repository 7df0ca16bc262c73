#pragma once
// A recorded run as a small text file: the game version, the random seed,
// the level, the player data it started from, the input events with the
// frame that took each up, the journal of game events, a checksum of the
// game's state after every frame and the end state. One entry a line:
//
//   quendra-replay 1
//   version 0.1.0
//   seed 24301
//   level 01
//   stat PlayerLevel 1
//   in 46 mouse 0 down 225 300        (also: move X Y, touch ID PHASE X Y, key CODE down|up)
//   ev 58 start
//   sum 57 9f3a22c1 9f3a22c1 ...        (the checksums of frames 57, 58, ... up to 8 a line)
//   end 1834 multiplier 5 coins 1200 earned 300 logs 12
//
// Frame numbers never go backwards. Parsing never throws: a bad file gives
// an error naming the file, the line and what was wrong.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Result.h"
#include "engine/input/Input.h"

namespace CpiTemplate::Game::Scripts {

/// The state a run ends in; replays must reach it bit for bit.
struct ReplayEndState {
  /// Frame the run ended in.
  std::int64_t Frame = 0;
  /// The multiplier the level ended with (1 for a lost level).
  int Multiplier = 0;
  /// Coins in the bank after the level paid.
  int Coins = 0;
  /// Coins the level paid.
  int Earned = 0;
  /// Full logs on the stack when the level ended.
  int Logs = 0;

  friend bool operator==(const ReplayEndState&, const ReplayEndState&) = default;
};

/// One input event and the frame that took it up.
struct ReplayInput {
  std::int64_t Frame = 0;
  engine::InputEvent Event;
};

/// One journal entry: a game event, in the frame it happened.
struct ReplayEntry {
  std::int64_t Frame = 0;
  std::string Text;

  friend bool operator==(const ReplayEntry&, const ReplayEntry&) = default;
};

struct ReplayFile {
  /// First word of every replay file.
  static constexpr std::string_view kMagic = "quendra-replay";
  /// Format revision written and read.
  static constexpr int kFormat = 1;

  /// Version of the game that recorded it.
  std::string GameVersion;
  /// Seed of the world's random source.
  std::uint64_t Seed = 0;
  /// Level name played ("01" plays "Levels/Level_01").
  std::string Level;
  /// Saved player data at the start, as (stat key, value text) in registration order.
  std::vector<std::pair<std::string, std::string>> Stats;
  /// Input events in frame order.
  std::vector<ReplayInput> Inputs;
  /// Game events in frame order.
  std::vector<ReplayEntry> Journal;
  /// Frame of the first state checksum.
  std::int64_t ChecksumStart = 0;
  /// The state checksum after each frame, from ChecksumStart on, one per frame.
  std::vector<std::uint32_t> Checksums;
  /// How the run ended.
  ReplayEndState End;

  /// The file's text.
  std::string Write() const;
  /// Parses text; name (the file name) prefixes every error. A non-empty expectedVersion refuses a
  /// file recorded by another game version.
  static engine::Result<ReplayFile> Parse(std::string_view text, const std::string& name,
                                          const std::string& expectedVersion = {});
  /// Reads and parses the file at path (see Parse).
  static engine::Result<ReplayFile> Load(const std::string& path, const std::string& expectedVersion);
  /// Writes the file's text to path.
  engine::Result<void> Save(const std::string& path) const;
};

}  // namespace CpiTemplate::Game::Scripts

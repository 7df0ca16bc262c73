#pragma once
// Records a run, or plays a recorded one back and checks it step by step.
//
// Recording: every input event the world takes up is kept with its frame,
// and so is a journal of the game's events (run start, logs added and lost,
// paths, jump points, boosters, the finish, the zone reached, the level's
// end) and a checksum of the game's state after every frame. The run ends
// when the level it played has paid its coins (the banked-coins probe says
// so); the session then holds the whole file and asks the application to quit.
//
// Playback: live input is ignored; the recorded events are handed to the
// input in the frames that took them up. Each journal entry and each frame's
// checksum is compared with the recording as it happens, and the end state
// once the run ends; the first
// difference is kept with the frame where the two runs part, and the session
// asks the application to quit. A run that goes on well past the recording's
// end counts as parted at the frame after it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/System.h"
#include "game/replay/ReplayFile.h"

namespace engine {
class Input;
class World;
}  // namespace engine

namespace CpiTemplate::Game::Scripts {

/// Coins once a level has paid: the bank after it and what it paid.
struct BankedCoins {
  int Coins = 0;
  int Earned = 0;
};

class ReplaySession : public engine::System {
 public:
  /// Frames a playback may run past the recording's end before it counts as parted.
  static constexpr std::int64_t kOverrunFrames = 600;

  /// Answers, once per frame, whether the level's coins are banked yet.
  using CoinsProbe = std::function<std::optional<BankedCoins>()>;

  /// Records into file (its header already filled) when replaying is false; otherwise plays file back.
  ReplaySession(engine::World& world, engine::Input& input, ReplayFile file, bool replaying, CoinsProbe probe);
  ~ReplaySession() override;
  ReplaySession(const ReplaySession&) = delete;
  ReplaySession& operator=(const ReplaySession&) = delete;

  /// Takes the hooks off the input (call before the input goes; the destructor leaves the input alone).
  void Detach();
  /// Takes the checksum and looks for the end of the run.
  void OnEndFrame() override;
  /// After the game's own end-of-frame work.
  int Order() const override { return 1000; }

  /// True once the run ended (or, in playback, parted from the recording).
  bool Finished() const { return _finished; }
  /// True when playing back.
  bool Replaying() const { return _replaying; }
  /// The first difference from the recording, naming the frame; empty when none (yet).
  const std::optional<std::string>& Divergence() const { return _divergence; }
  /// The recording: the file given, plus (when recording) the inputs, journal and end state so far.
  const ReplayFile& File() const { return _file; }
  /// This run's journal.
  const std::vector<ReplayEntry>& Journal() const { return _journal; }
  /// This run's end state, once finished.
  const std::optional<ReplayEndState>& End() const { return _end; }

 private:
  void Note(std::string text);
  void Part(std::int64_t frame, const std::string& what);
  void Finish(const ReplayEndState& end);
  std::uint32_t StateChecksum() const;
  void CheckFrame(std::int64_t frame);
  void Subscribe();

  engine::World* _world;
  engine::Input* _input;
  ReplayFile _file;
  bool _replaying;
  CoinsProbe _probe;
  std::vector<ReplayEntry> _journal;
  std::size_t _nextInput = 0;
  std::optional<std::string> _divergence;
  std::optional<ReplayEndState> _end;
  std::optional<int> _completedMultiplier;
  int _completedLogs = 0;
  bool _finished = false;
  std::vector<std::function<void()>> _unsubscribers;
};

}  // namespace CpiTemplate::Game::Scripts

#pragma once
// --record FILE and --replay FILE: records the run's input, journal and end
// state into a replay file, or plays one back and checks that this run
// reaches the same end state. Both run exact 1/60 s frames with the network
// held offline, so nothing outside the file changes the run; a replay keeps
// its saves in a scratch folder and never touches the player's.

#include <filesystem>
#include <memory>
#include <optional>

#include "AppOptions.h"
#include "engine/core/Result.h"
#include "engine/core/World.h"
#include "game/replay/ReplayFile.h"

namespace CpiTemplate::Game::Scripts {
class GameController;
class InGameController;
class ReplaySession;
}  // namespace CpiTemplate::Game::Scripts

namespace quendra::app {

class AppReplay {
 public:
  explicit AppReplay(const AppOptions& options);
  ~AppReplay();
  AppReplay(const AppReplay&) = delete;
  AppReplay& operator=(const AppReplay&) = delete;

  /// True when this run records or replays.
  bool Active() const { return _options.record || _options.replay; }
  /// Loads the replay to play and sets the world's seed; an error names the file, the line and the fault.
  engine::Result<void> Prepare(engine::WorldOptions& worldOptions);
  /// The scratch save folder of a replay (made on first call), or nullopt when the player's own is used.
  engine::Result<std::optional<std::filesystem::path>> ScratchSaveFolder();
  /// Puts the recorded player data back (replay) or notes it (record), pins the level and starts the session.
  engine::Result<void> Start(engine::World& world, CpiTemplate::Game::Scripts::InGameController& inGame,
                             CpiTemplate::Game::Scripts::GameController& game);
  /// After the loop: writes the recording or reports the replay's verdict; returns the exit code.
  int Finish(int runExitCode);

 private:
  AppOptions _options;
  std::optional<CpiTemplate::Game::Scripts::ReplayFile> _file;
  std::optional<std::filesystem::path> _scratch;
  CpiTemplate::Game::Scripts::ReplaySession* _session = nullptr;
};

}  // namespace quendra::app

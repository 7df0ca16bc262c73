/*
 * Carries a recorded or replayed run from start-up to its exit code. Prepare comes first, since it
 * creates the file data that Start reads and fills; Start then adds the session to the world, and
 * Finish reads that session after the loop, so the world must still exist by then. When neither
 * option is set, these steps change nothing and Finish hands the run's exit code through.
 */
#include "AppReplay.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "game/flow/GameController.h"
#include "game/flow/InGameController.h"
#include "game/flow/models/PlayerData.h"
#include "game/replay/ReplaySession.h"
#include "game/replay/ReplayStats.h"
#include "utils/InternetConnectionController.h"

namespace quendra::app {

using CpiTemplate::Game::Scripts::BankedCoins;
using CpiTemplate::Game::Scripts::GameController;
using CpiTemplate::Game::Scripts::InGameController;
using CpiTemplate::Game::Scripts::ReplayFile;
using CpiTemplate::Game::Scripts::ReplaySession;
using CpiTemplate::Game::Scripts::ReplayStats;

AppReplay::AppReplay(const AppOptions& options) : _options(options) {}

// The scratch folder lives as long as this object. The error_code overload keeps a failed removal
// from throwing out of the destructor.
AppReplay::~AppReplay() {
  if (_scratch) {
    std::error_code ignored;
    std::filesystem::remove_all(*_scratch, ignored);
  }
}

engine::Result<void> AppReplay::Prepare(engine::WorldOptions& worldOptions) {
  if (_options.replay) {
    auto loaded = ReplayFile::Load(_options.replay->string(), ReplayStats::GameVersion());
    if (!loaded) return engine::Error{loaded.ErrorMessage()};
    _file = std::move(loaded).Value();
    worldOptions.randomSeed = _file->Seed;
  } else if (_options.record) {
    _file.emplace();
    _file->GameVersion = ReplayStats::GameVersion();
    // Without --seed a seed is drawn, and the same value goes into the file and the world: a
    // playback can only repeat the run from the seed the run really used.
    _file->Seed = _options.seed ? *_options.seed : std::random_device{}();
    worldOptions.randomSeed = _file->Seed;
  }
  if (Active()) {
    // Offline from the first frame: the GM client's start-up then takes the same frames in every run.
    ZelkorUtils::InternetConnectionController::ReachabilitySource().SetOverride(engine::NetworkReachability::NotReachable);
  }
  return {};
}

engine::Result<std::optional<std::filesystem::path>> AppReplay::ScratchSaveFolder() {
  if (!_options.replay) return std::optional<std::filesystem::path>{};
  if (!_scratch) {
    // mkdtemp replaces the six X's inside the string itself, so afterwards pattern holds the name
    // of the folder it made. Later calls return that same folder.
    std::string pattern = (std::filesystem::temp_directory_path() / "quendra-replay-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return engine::Error{"No scratch folder for the replay's saves could be made"};
    _scratch = pattern;
  }
  return std::optional<std::filesystem::path>{*_scratch};
}

engine::Result<void> AppReplay::Start(engine::World& world, InGameController& inGame, GameController& game) {
  if (!Active()) return {};
  auto* input = world.GetSystem<engine::Input>();
  if (input == nullptr) return engine::Error{"Recording and replaying need the input system"};
  if (_options.replay) {
    if (auto applied = ReplayStats::Apply(_file->Stats); !applied) {
      return engine::Error{_options.replay->string() + ": " + applied.ErrorMessage()};
    }
  } else {
    // The player data is captured before play can change it, so that a replay can put the same
    // starting state back.
    _file->Stats = ReplayStats::Capture();
    _file->Level = inGame.GetLevelToLoad(::Game::Scripts::Models::PlayerData::Instance().PlayerLevel());
  }
  // Pinned in both modes: a replay plays the file's level, and a recording plays exactly the level
  // just noted in its file.
  inGame._fixedLevel = _file->Level;
  // The level has paid once its game-over panel has banked the coins and handed back.
  engine::Weak<InGameController> inGameRef(&inGame);
  engine::Weak<GameController> gameRef(&game);
  // Gives nothing until a level has ended and left a result, then the coin balance together with
  // what that level earned. The weak references let it answer "nothing yet" when either controller
  // has been destroyed, instead of reading a dead object.
  auto probe = [inGameRef, gameRef]() -> std::optional<BankedCoins> {
    const GameController* g = gameRef.Get();
    const InGameController* i = inGameRef.Get();
    if (g == nullptr || i == nullptr || g->LevelsEnded() == 0 || !i->LastResult()) return std::nullopt;
    return BankedCoins{::Game::Scripts::Models::PlayerData::Instance().CurrencyAmount(), i->LastResult()->EarnedCoin};
  };
  _session = &world.AddSystem<ReplaySession>(world, *input, *_file, _options.replay.has_value(), probe);
  return {};
}

// Without a session the run's own code stands. An unfinished recording must not look like success,
// so code 0 becomes 1 while a code such as 3 is kept; a failed save and both failed replay
// verdicts return 1 whatever the run returned.
int AppReplay::Finish(int runExitCode) {
  if (_session == nullptr) return runExitCode;
  _session->Detach();
  if (_options.record) {
    if (!_session->Finished()) {
      engine::Log::Error("The run stopped before its level ended: no replay written to " + _options.record->string());
      return runExitCode != 0 ? runExitCode : 1;
    }
    if (auto saved = _session->File().Save(_options.record->string()); !saved) {
      engine::Log::Error(saved.ErrorMessage());
      return 1;
    }
    engine::Log::Info(fmt::format("Replay of level {} written to {} ({} input events, {} frames)", _file->Level,
                                  _options.record->string(), _session->File().Inputs.size(),
                                  _session->File().End.Frame));
    return runExitCode;
  }
  const std::string name = _options.replay->string();
  // Checked before the unfinished case, so a run that both parted from the recording and stopped
  // early is reported by where it parted.
  if (const auto& parted = _session->Divergence()) {
    std::fprintf(stderr, "quendra: %s: %s\n", name.c_str(), parted->c_str());
    return 1;
  }
  if (!_session->Finished()) {
    // An empty journal has no last entry to read, so the stop is then given as frame 0.
    std::fprintf(stderr, "quendra: %s: the run stopped at frame %lld before the recording's end at frame %lld\n",
                 name.c_str(), static_cast<long long>(_session->Journal().empty() ? 0 : _session->Journal().back().Frame),
                 static_cast<long long>(_file->End.Frame));
    return 1;
  }
  const auto& end = *_session->End();
  std::fprintf(stdout, "%s: replay matches the recording: level %s, frame %lld, x%d, %d coins (%d earned), %d logs\n",
               name.c_str(), _file->Level.c_str(), static_cast<long long>(end.Frame), end.Multiplier, end.Coins,
               end.Earned, end.Logs);
  return runExitCode;
}

}  // namespace quendra::app

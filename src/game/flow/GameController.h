#pragma once
// The game's start and its endless level cycle. At start it aims for 60
// frames per second, loads the saved stats, opens the loading panel and
// waits for the GM client (which, offline, gives up after its first tries,
// so the game never waits on a dead network). Then, level after level: the
// fade covers the screen, the level is built and started under it, and the
// fade uncovers it once the cameras have settled; when the game-over panel
// hands back, the fade covers the screen again before the old level is torn
// down, so no frame shows a half-built or empty scene. Dirty stats are
// written on pause and on quit.

#include <functional>

#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "runtime/SingletonBehaviour.h"

namespace CpiTemplate::Game::Scripts {

class GameController : public ZelkorUtils::SingletonBehaviour<GameController> {
 public:
  /// Real seconds the fade stays closed over a new level at least, so its cameras settle unseen.
  float _minimumCoveredSeconds = 0.25F;

  /// Raised when IsInitialized changes.
  static inline engine::Event<bool> Initialized;
  /// Raised by InsufficientFunds (the coin bar shakes).
  static inline engine::Event<> InsufficientFundOccured;

  /// True once the GM client is ready and the first level is on its way.
  bool IsInitialized() const { return _isInitialized; }
  /// Stores the flag and raises Initialized when it changes.
  void SetIsInitialized(bool value);
  /// Runs action now when initialised, otherwise once when Initialized(true) is raised.
  static void DoAfterInitialized(std::function<void()> action);
  /// Announces that a purchase lacked coins.
  static void InsufficientFunds() { InsufficientFundOccured.Raise(); }
  /// Covers the screen and loads the next level.
  void LoadMiniGame();
  /// Number of levels that have ended and been torn down.
  int LevelsEnded() const { return _levelsEnded; }

 protected:
  void OnAwake() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  void InitializeGame();
  void OnGameStarted();
  void OnGameEnded(bool success);
  void LoadUnderCover(std::function<void()> beforeLoad);
  engine::Routine BuildLevelRoutine(std::function<void()> beforeLoad);
  void Unsubscribe();

  bool _isInitialized = false;
  bool _startedSubscribed = false;
  bool _endedSubscribed = false;
  int _levelsEnded = 0;
};

}  // namespace CpiTemplate::Game::Scripts

#pragma once
// Plays levels one after another: instantiates the template for the current
// player level (or one fixed level), starts it, and when it ends banks the
// coins the level earned (a random base from the income level times the
// multiplier, at least 300 on the first level), raises the level on a win and
// loads the next one after a short pause. Each attempt is reported to the GM
// client's progress tracker (started at the first touch, stopped at the end)
// and the first ended level to analytics. This is the designers' loop the
// game runs until the full flow with its panels is in place.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace CpiTemplate::Game::Scripts {

class QuendraLevelBehaviour;

class LevelLoop : public engine::Component {
 public:
  /// Level names in play order ("01" loads "Levels/Level_01").
  std::vector<std::string> _levelList;
  /// When set, only this level is played, replayed after every end.
  std::optional<std::string> _fixedLevel;
  /// Seconds of game time between a level's end and the next load.
  float _delayBetweenLevels = 2.5F;

  /// Coins a level pays: base in [80 + 20 × income, 180 + 20 × income), times the multiplier, over 10;
  /// at least 300 on the first level; rounded half to even.
  static int EarnedCoins(int baseRoll, int multiplier, int playerLevel);
  /// Draws the base and returns the coins for a level end.
  static int ComputeEarnedCoins(int multiplier, int incomeLevel, int playerLevel);

  /// The name of the level a player level plays.
  std::string LevelToLoad(int playerLevel) const;
  /// The level in play, or nullptr.
  QuendraLevelBehaviour* CurrentLevel() const { return _current.Get(); }
  /// Number of levels ended so far.
  int LevelsPlayed() const { return _levelsPlayed; }
  /// Coins paid by the last level.
  int LastEarnedCoins() const { return _lastEarned; }
  /// Loads the level for the current player level now.
  void LoadLevel();

 protected:
  void Start() override { LoadLevel(); }
  void OnDestroy() override;
  /// Dirty stats are written when the app pauses and when it quits.
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  void OnGameStarted();
  void OnLevelCompleted(bool success, int multiplier);
  engine::Routine EndLevel(bool success, int multiplier);

  engine::Weak<QuendraLevelBehaviour> _current;
  engine::RoutineHandle _endRoutine;
  bool _subscribed = false;
  int _levelsPlayed = 0;
  int _lastEarned = 0;
};

}  // namespace CpiTemplate::Game::Scripts

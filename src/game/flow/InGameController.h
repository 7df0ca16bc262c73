#pragma once
// Runs one level at a time: instantiates the template for the player's level
// (the list cycles; a template that cannot be loaded is skipped with an error
// and the next one is tried), opens the in-game panel and announces
// GameStarted; when the level completes it waits 1 second of game time,
// works out the coins and opens the game-over panel, whose hand-back raises
// GameEnded. GameController then tears the level down.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "runtime/SingletonBehaviour.h"

namespace CpiTemplate::Game::Scripts {

class LevelBehaviour;

/// How the last level ended (for tools and the debug panel).
struct LevelEndResult {
  /// The level was won.
  bool Success = false;
  /// The multiplier the level reported (before the floor of 1).
  int Multiplier = 1;
  /// Coins the game-over panel was given.
  int EarnedCoin = 0;
  /// Logs on the stack when the level completed.
  int LogCount = 0;
};

class InGameController : public ZelkorUtils::SingletonBehaviour<InGameController> {
 public:
  /// Level names in play order ("01" loads "Levels/Level_01"); at least one.
  std::vector<std::string> _levelList;
  /// When set, every load plays this level (the designers' tool).
  std::optional<std::string> _fixedLevel;

  /// A level started (loaded, in-game panel open). Main thread.
  static inline engine::Event<> GameStarted;
  /// The game-over panel handed back: the level ended, won or lost.
  static inline engine::Event<bool> GameEnded;

  /// The level names in play order.
  const std::vector<std::string>& Levels() const { return _levelList; }
  /// The root of the level in the scene, or nullptr.
  LevelBehaviour* CurrentLevel() const { return _currentLevel.Get(); }
  /// The name of the level in the scene (empty before the first load).
  const std::string& CurrentLevelName() const { return _currentLevelName; }
  /// The end of the last completed level, if any.
  const std::optional<LevelEndResult>& LastResult() const { return _lastResult; }

  /// Coins for a level end: baseRoll × max(1, multiplier) / 10, at least 300 on level 1, rounded half to even.
  static int EarnedCoins(int baseRoll, int multiplier, int playerLevel);
  /// Draws the base from [80 + 20 × incomeLevel, 180 + 20 × incomeLevel) and returns EarnedCoins of it.
  static int RollEarnedCoins(int multiplier, int incomeLevel, int playerLevel);
  /// The level name a player level plays: the fixed level, else the list entry (playerLevel − 1) mod count.
  std::string GetLevelToLoad(int playerLevel) const;

  /// Loads the level for the current player level; callback runs once it is initialised and started.
  void Initialize(std::function<void()> callback);
  /// Listens for the level's end and raises GameStarted.
  void StartGame();
  /// Stops listening and runs the end-of-level routine.
  void EndGame(bool success, int multiplier);
  /// Disposes the current level and destroys it.
  void Dispose();

 protected:
  void OnAwake() override {}
  void OnDestroy() override;

 private:
  void OnLevelCompleted(bool isSuccess, int multiplier);
  engine::Routine EndGameRoutine(bool success, int multiplier);
  /// Builds the level template name and makes it the current level; nullptr (logged) when it cannot be played.
  LevelBehaviour* InstantiateLevel(const std::string& name);

  engine::Weak<LevelBehaviour> _currentLevel;
  std::string _currentLevelName;
  std::optional<LevelEndResult> _lastResult;
  bool _listening = false;
};

}  // namespace CpiTemplate::Game::Scripts

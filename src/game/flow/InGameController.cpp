/*
 * Plays one level at a time, from choosing its name to removing it. Initialize builds the level,
 * and once that is ready StartGame listens for its completion and raises GameStarted. The
 * completion passes through EndGame, which records the result, to a routine that rolls the coins
 * and opens the game-over panel. GameEnded is raised only when that panel hands back, and the
 * level stays in the scene until Dispose is called.
 */
#include "game/flow/InGameController.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/camera/CameraController.h"
#include "game/flow/GameContentTypes.h"
#include "game/flow/GameOverPanelParams.h"
#include "game/flow/LevelBehaviour.h"
#include "game/flow/models/PlayerData.h"
#include "game/level/LevelTemplate.h"
#include "game/runner/LeaderLogBehaviour.h"
#include "game/runner/StackController.h"
#include "game/tutorial/TutorialController.h"
#include "navigation/Nav.h"
#include "navigation/PanelManager.h"
#include "runtime/CoroutineController.h"

namespace CpiTemplate::Game::Scripts {

using ::Game::Scripts::Models::PlayerData;

// Takes a tenth of roll times multiplier, raised to at least 300 at player level 1. At a higher
// level, roll 125 with multiplier 1 gives 12.5 and so 12, while multiplier 3 gives 37.5 and so 38.
// A multiplier below 1 counts as 1.
int InGameController::EarnedCoins(int baseRoll, int multiplier, int playerLevel) {
  multiplier = std::max(1, multiplier);
  float value = static_cast<float>(baseRoll * multiplier) / 10.0F;
  if (value < 300.0F && playerLevel == 1) value = 300.0F;
  return static_cast<int>(std::nearbyint(value));  // the default rounding mode rounds halves to even
}

int InGameController::RollEarnedCoins(int multiplier, int incomeLevel, int playerLevel) {
  // Each income level moves both bounds up by 20: level 3 rolls from 140 to 240, which is about 14
  // to 24 coins at multiplier 1.
  const int base = engine::World::Current().GetRandom().Range(80 + 20 * incomeLevel, 180 + 20 * incomeLevel);
  return EarnedCoins(base, multiplier, playerLevel);
}

std::string InGameController::GetLevelToLoad(int playerLevel) const {
  // A fixed level overrides the list whatever the player level is.
  if (_fixedLevel) return *_fixedLevel;
  if (_levelList.empty()) return {};
  const int count = static_cast<int>(_levelList.size());
  // Player levels count from 1 and wrap round the list: with 10 names, level 12 gives index 11 %
  // 10 = 1, the second name. Levels below 1 are treated as 1.
  return _levelList[static_cast<std::size_t>((std::max(playerLevel, 1) - 1) % count)];
}

LevelBehaviour* InGameController::InstantiateLevel(const std::string& name) {
  auto built = LevelTemplate::Instantiate("Levels/Level_" + name, GetScene());
  if (!built) {
    engine::Log::Error(fmt::format("Level {} cannot be played and is skipped: {}", name, built.ErrorMessage()));
    return nullptr;
  }
  auto* level = built.Value()->GetComponent<LevelBehaviour>();
  if (level == nullptr) {
    engine::Log::Error(fmt::format("Level {} has no level root and is skipped", name));
    // The template was already instantiated, so it has to be removed here or it would stay in the
    // scene.
    GetScene().Destroy(*built.Value());
    return nullptr;
  }
  // Stored only on success, so a failed attempt leaves the current level and its name unchanged.
  _currentLevel = level;
  _currentLevelName = name;
  return level;
}

void InGameController::Initialize(std::function<void()> callback) {
  const int playerLevel = PlayerData::Instance().PlayerLevel();
  std::string name = GetLevelToLoad(playerLevel);
  LevelBehaviour* level = name.empty() ? nullptr : InstantiateLevel(name);
  // A broken level of the list is passed over: the next names are tried in turn, once each.
  const std::size_t count = _fixedLevel ? 0 : _levelList.size();
  // With a fixed level the count is 0, so the loop below does not run and no other level stands in
  // for it.
  const std::size_t first =
      count == 0 ? 0 : static_cast<std::size_t>((std::max(playerLevel, 1) - 1) % static_cast<int>(count));
  // Step 0 was the attempt above. With 4 names and first at 2, the loop tries 3, 0 and 1, and
  // stops at the first that loads.
  for (std::size_t step = 1; level == nullptr && step < count; ++step) {
    level = InstantiateLevel(_levelList[(first + step) % count]);
  }
  if (level == nullptr) {
    engine::Log::Error("No level can be played: every level of the list failed to load");
    // The callback is not run, which is how the caller learns that no level started.
    return;
  }
  engine::Log::Info(fmt::format("Level {} started (player level {})", _currentLevelName, playerLevel));
  engine::Weak<InGameController> self(this);
  level->Initialize([self, callback = std::move(callback)] {
    InGameController* controller = self.Get();
    if (controller == nullptr) return;
    if (auto* panels = ZelkorNavigation::Nav::Panel()) panels->ChangePanel(GameContentTypes::InGamePanel);
    controller->StartGame();
    if (callback) callback();
  });
}

void InGameController::StartGame() {
  // The flag keeps a repeated start from subscribing twice, which would handle one completion two
  // times.
  if (!_listening) LevelBehaviour::Completed.Subscribe(this, &InGameController::OnLevelCompleted);
  _listening = true;
  GameStarted.Raise();
}

void InGameController::OnLevelCompleted(bool isSuccess, int multiplier) {
  EndGame(isSuccess, multiplier);
  if (auto* tutorials = TutorialController::Instance()) {
    // Read before the stop, after which there may be no active tutorial left to find. Time stopped
    // without a hint on screen is left alone.
    const bool hintShown = tutorials->ActiveTutorial() != nullptr;
    tutorials->StopActiveTutorial();
    // A hint that froze game time (the dive hint) is stopped without its completion, which would have
    // restarted the clock; the end of the level and the game-over panel run on game time.
    auto& time = engine::World::Current().GetTime();
    if (hintShown && time.TimeScale() == 0.0F) {
      engine::Log::Warning("The level ended under a hint that had stopped game time: the clock runs again");
      time.SetTimeScale(1.0F);
    }
  }
}

void InGameController::EndGame(bool success, int multiplier) {
  // Unsubscribing first means a second completion of the same level is not handled.
  LevelBehaviour::Completed.Unsubscribe(this, &InGameController::OnLevelCompleted);
  _listening = false;
  // The coins the panel banks and the level GameEnded raises are saved together.
  PlayerData::BeginLevelResult();
  LevelEndResult result;
  result.Success = success;
  result.Multiplier = multiplier;
  if (LeaderLogBehaviour* leader = StackController::Leader()) {
    // The logs are counted now, at the moment the level ends; EarnedCoin is filled in later by the
    // routine.
    if (StackController* stack = leader->GetStackController()) result.LogCount = static_cast<int>(stack->ActiveLogs().size());
  }
  _lastResult = result;
  ZelkorCoroutine::CoroutineController::StartCoroutine(EndGameRoutine(success, multiplier), false);
}

engine::Routine InGameController::EndGameRoutine(bool success, int multiplier) {
  // Only the local value is raised to 1; the stored result keeps the multiplier as it was
  // reported.
  multiplier = std::max(1, multiplier);
  co_yield engine::WaitForSeconds{1.0F};
  engine::Log::Info("GameoverPanel");
  auto& data = PlayerData::Instance();
  const int earnedCoin = RollEarnedCoins(multiplier, data.IncomeUpgradeLevel(), data.PlayerLevel());
  if (_lastResult) _lastResult->EarnedCoin = earnedCoin;
  // The camera has followed the falling rider so far; it holds still behind the panel from here on.
  if (!success) CameraController::SetTarget(nullptr, nullptr);
  // The lambda holds only the success flag, so the panel can raise GameEnded without needing this
  // controller.
  auto params = std::make_shared<GameOverPanelParams>(success, earnedCoin, [success] { GameEnded.Raise(success); });
  if (auto* panels = ZelkorNavigation::Nav::Panel()) {
    panels->ChangePanel(params);
  } else {
    engine::Log::Error("No panel manager: the game-over panel cannot open");
  }
}

void InGameController::Dispose() {
  // With no live level this does nothing, so a repeated call has no further effect.
  if (LevelBehaviour* level = _currentLevel.Get()) {
    level->Dispose();
    GetScene().Destroy(level->GetGameObject());
  }
  _currentLevel.Reset();
}

void InGameController::OnDestroy() {
  // The event is static and outlives this object, so a subscription still open is removed here.
  if (_listening) LevelBehaviour::Completed.Unsubscribe(this, &InGameController::OnLevelCompleted);
  _listening = false;
}

}  // namespace CpiTemplate::Game::Scripts

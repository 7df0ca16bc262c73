/*
 * Runs as a closed loop: LoadLevel builds a level and listens for its end, OnLevelCompleted starts
 * the EndLevel routine, and EndLevel calls LoadLevel again. The steps pass progress on through
 * PlayerData, so LoadLevel picks the next level from the player level that EndLevel left there. A
 * load that fails ends the loop, because nothing here schedules another try.
 */
#include "game/flow/LevelLoop.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "analytics/ZelAnalyticsController.h"
#include "game/flow/PlayerController.h"
#include "gm/ZelGm.h"
#include "gm/ZelGmPlayerProgress.h"
#include "game/flow/LevelBehaviour.h"
#include "game/flow/models/PlayerData.h"
#include "game/level/LevelTemplate.h"
#include "game/tutorial/TutorialController.h"

namespace CpiTemplate::Game::Scripts {

using ::Game::Scripts::Models::PlayerData;

// A base of 125 with multiplier 1 gives 12.5 and pays 12, while 135 gives 13.5 and pays 14. A
// multiplier below 1 counts as 1.
int LevelLoop::EarnedCoins(int baseRoll, int multiplier, int playerLevel) {
  multiplier = std::max(1, multiplier);
  float value = static_cast<float>(baseRoll * multiplier) / 10.0F;
  if (value < 300.0F && playerLevel == 1) value = 300.0F;
  return static_cast<int>(std::nearbyint(value));  // the default rounding mode rounds halves to even
}

int LevelLoop::ComputeEarnedCoins(int multiplier, int incomeLevel, int playerLevel) {
  auto& random = engine::World::Current().GetRandom();
  // At income level 1 the base runs from 100 to 199, so with multiplier 1 a level after the first
  // pays 10 to 20 coins.
  const int base = random.Range(80 + 20 * incomeLevel, 180 + 20 * incomeLevel);
  return EarnedCoins(base, multiplier, playerLevel);
}

std::string LevelLoop::LevelToLoad(int playerLevel) const {
  if (_fixedLevel) return *_fixedLevel;
  if (_levelList.empty()) return {};
  // Wraps round the list: with three levels, player level 4 gives (4 - 1) % 3 = 0, the first one
  // again. The empty check above keeps the divisor from being zero.
  const auto index = static_cast<std::size_t>((std::max(playerLevel, 1) - 1) % static_cast<int>(_levelList.size()));
  return _levelList[index];
}

void LevelLoop::LoadLevel() {
  const std::string name = LevelToLoad(PlayerData::Instance().PlayerLevel());
  if (name.empty()) {
    engine::Log::Error("The level list is empty: nothing to play");
    return;
  }
  auto built = LevelTemplate::Instantiate("Levels/Level_" + name, GetScene());
  if (!built) {
    engine::Log::Error(built.ErrorMessage());
    return;
  }
  auto* level = built.Value()->GetComponent<QuendraLevelBehaviour>();
  _current = level;
  // LoadLevel runs once per level but the handlers must be added only once, or one level end would
  // be handled several times.
  if (!_subscribed) {
    LevelBehaviour::Completed.Subscribe(this, &LevelLoop::OnLevelCompleted);
    PlayerController::GameStarted.Subscribe(this, &LevelLoop::OnGameStarted);
    _subscribed = true;
  }
  engine::Log::Info("Level " + name + " started");
  level->Initialize(nullptr);
}

void LevelLoop::OnGameStarted() {
  if (auto* progress = ZelkorGM::ZelGm::PlayerProgress()) progress->StartProgress();
}

void LevelLoop::OnLevelCompleted(bool success, int multiplier) {
  // The attempt's outcome is reported at once; the coins follow after the pause.
  auto& data = PlayerData::Instance();
  // Set at the first level end whether won or lost, so a lost first attempt also counts.
  if (!data.FirstLevelCompleted()) {
    ZelkorAnalytics::ZelAnalyticsController::ReportFirstLevelCompleted();
    data.SetFirstLevelCompleted(true);
  }
  if (auto* progress = ZelkorGM::ZelGm::PlayerProgress()) progress->StopProgress(success ? 1 : 0);
  auto& routines = engine::World::Current().GetRoutines();
  // A second completion within the first second replaces the waiting routine, so the coins are not
  // paid twice.
  routines.Stop(_endRoutine);
  _endRoutine = routines.Start(EndLevel(success, multiplier), this);
}

engine::Routine LevelLoop::EndLevel(bool success, int multiplier) {
  auto& data = PlayerData::Instance();
  co_yield engine::WaitForSeconds{1.0F};
  // Must come before the level is raised below, or a won first level would miss its 300 coin
  // minimum.
  _lastEarned = ComputeEarnedCoins(multiplier, data.IncomeUpgradeLevel(), data.PlayerLevel());
  data.SetCurrencyAmount(data.CurrencyAmount() + _lastEarned);
  engine::Log::Info(fmt::format("Level {} with x{}: {} coins", success ? "won" : "lost", std::max(1, multiplier),
                                _lastEarned));
  if (auto* tutorials = TutorialController::Instance()) {
    if (tutorials->ActiveTutorial() != nullptr) tutorials->StopActiveTutorial();
  }
  if (success) data.SetPlayerLevel(data.PlayerLevel() + 1);
  // Saves after the coins and the level have both changed, so one pass writes both. After a loss
  // the level is unchanged and the same one is loaded again.
  Velmora::Plugins::VelStats::PlayerStats::SaveDirtyStats();
  ++_levelsPlayed;
  co_yield engine::WaitForSeconds{_delayBetweenLevels};
  // The weak reference yields null if the level was already destroyed during the wait.
  if (QuendraLevelBehaviour* level = _current.Get()) {
    level->Dispose();
    GetScene().Destroy(level->GetGameObject());
  }
  _current.Reset();
  // One frame for the old level to be destroyed before the next one is built.
  co_yield nullptr;
  LoadLevel();
}

void LevelLoop::OnApplicationPause(bool paused) { Velmora::Plugins::VelStats::PlayerStats::OnPauseStateChanged(paused); }

void LevelLoop::OnApplicationQuit() { Velmora::Plugins::VelStats::PlayerStats::OnAppQuit(); }

void LevelLoop::OnDestroy() {
  // The events are static and outlive this component, so its handlers have to be removed here. If
  // no level ever loaded, there are none.
  if (_subscribed) {
    LevelBehaviour::Completed.Unsubscribe(this, &LevelLoop::OnLevelCompleted);
    PlayerController::GameStarted.Unsubscribe(this, &LevelLoop::OnGameStarted);
  }
  _subscribed = false;
}

}  // namespace CpiTemplate::Game::Scripts

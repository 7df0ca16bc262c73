/*
 * Supplies UpgradeButton's purchase logic with the log level stored in PlayerData and stops it at
 * the log cap.
 */
#include "game/economy/LogCountUpgradeButton.h"

#include <algorithm>

#include "game/flow/GameConfig.h"
#include "game/flow/models/PlayerData.h"

namespace CpiTemplate::Game::Scripts {
namespace {

using ::Game::Scripts::Models::PlayerData;

}  // namespace

std::int32_t LogCountUpgradeButton::UpgradeLevel() const { return PlayerData::Instance().LogUpgradeLevel(); }

bool LogCountUpgradeButton::CanBeUpgraded() const {
  // Once the cap is reached the next level exceeds it, so no amount of coins enables a purchase.
  return UpgradeButton::CanBeUpgraded() && NextUpgradeLevel() <= GameConfig::MaxLogUpgradeLevel;
}

void LogCountUpgradeButton::SetUpgradeLevel(std::int32_t level) {
  PlayerData::Instance().SetLogUpgradeLevel(std::clamp(level, 1, GameConfig::MaxLogUpgradeLevel));
  // Runs after saving, since it compares the stored level with the cap.
  CheckMaxLevel();
}

void LogCountUpgradeButton::CheckMaxLevel() {
  if (UpgradeLevel() >= GameConfig::MaxLogUpgradeLevel) MarkMaxLevel();
}

}  // namespace CpiTemplate::Game::Scripts

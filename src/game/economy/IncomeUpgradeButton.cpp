/*
 * Ties the shared purchase logic of UpgradeButton to the income level in PlayerData and adds that
 * level's cap.
 */
#include "game/economy/IncomeUpgradeButton.h"

#include <algorithm>

#include "game/flow/GameConfig.h"
#include "game/flow/models/PlayerData.h"

namespace CpiTemplate::Game::Scripts {
namespace {

using ::Game::Scripts::Models::PlayerData;

}  // namespace

std::int32_t IncomeUpgradeButton::UpgradeLevel() const { return PlayerData::Instance().IncomeUpgradeLevel(); }

bool IncomeUpgradeButton::CanBeUpgraded() const {
  // At the cap the next level lies beyond it, so this is false however many coins there are.
  return UpgradeButton::CanBeUpgraded() && NextUpgradeLevel() <= GameConfig::MaxIncomeUpgradeLevel;
}

void IncomeUpgradeButton::SetUpgradeLevel(std::int32_t level) {
  PlayerData::Instance().SetIncomeUpgradeLevel(std::clamp(level, 1, GameConfig::MaxIncomeUpgradeLevel));
  // Must follow the save, because the check reads the level back.
  CheckMaxLevel();
}

void IncomeUpgradeButton::CheckMaxLevel() {
  if (UpgradeLevel() >= GameConfig::MaxIncomeUpgradeLevel) MarkMaxLevel();
}

}  // namespace CpiTemplate::Game::Scripts

#pragma once
// The button of the income upgrade: each level raises both bounds of the
// random end-of-level reward. Its level is the saved `IncomeUpgradeLevel`.

#include <cstdint>

#include "game/economy/UpgradeButton.h"

namespace CpiTemplate::Game::Scripts {

class IncomeUpgradeButton final : public UpgradeButton {
 public:
  /// The saved IncomeUpgradeLevel.
  std::int32_t UpgradeLevel() const override;
  /// The coins suffice and the next level is at most the maximum.
  bool CanBeUpgraded() const override;

 protected:
  /// Saves IncomeUpgradeLevel clamped to 1 … the maximum, then CheckMaxLevel().
  void SetUpgradeLevel(std::int32_t level) override;
  /// Nothing extra happens before the coins are taken.
  void Upgrade() override {}
  /// Marks the maximum level once the saved level has reached it.
  void CheckMaxLevel() override;
};

}  // namespace CpiTemplate::Game::Scripts

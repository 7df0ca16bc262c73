#pragma once
// The button of the log-count upgrade: each level adds a log to the stack at
// once and to the start of every later level. Its level is the saved
// `LogUpgradeLevel`.

#include <cstdint>

#include "game/economy/UpgradeButton.h"

namespace CpiTemplate::Game::Scripts {

class LogCountUpgradeButton final : public UpgradeButton {
 public:
  /// The saved LogUpgradeLevel.
  std::int32_t UpgradeLevel() const override;
  /// The coins suffice and the next level is at most the maximum.
  bool CanBeUpgraded() const override;

 protected:
  /// Saves LogUpgradeLevel clamped to 1 … the maximum, then CheckMaxLevel().
  void SetUpgradeLevel(std::int32_t level) override;
  /// Nothing extra happens before the coins are taken.
  void Upgrade() override {}
  /// Marks the maximum level once the saved level has reached it.
  void CheckMaxLevel() override;
};

}  // namespace CpiTemplate::Game::Scripts

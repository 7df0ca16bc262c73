#pragma once
// Designer values of the upgrade panel that UpgradePanelFactory builds, in
// reference units of the 1125 × 2436 portrait layout.

#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace CpiTemplate::Game::Scripts {

struct UpgradePanelLayout {
  /// Size of each button, in reference units.
  glm::vec2 ButtonSize{440.0F, 250.0F};
  /// Gap between the two buttons, in reference units.
  float ButtonGap = 60.0F;
  /// Distance from the bottom of the screen to the buttons' lower edges, in reference units.
  float BottomMargin = 300.0F;
  /// Background colour of the log-count button (its alpha is driven by the button state).
  glm::vec4 LogButtonColor{0.16F, 0.55F, 0.95F, 1.0F};
  /// Background colour of the income button.
  glm::vec4 IncomeButtonColor{0.18F, 0.75F, 0.33F, 1.0F};
  /// Title of the log-count button.
  std::string LogTitle = "LOGS";
  /// Title of the income button.
  std::string IncomeTitle = "INCOME";
  /// Font sizes of the title, level and price labels, in reference units.
  float TitleFontSize = 50.0F;
  float LevelFontSize = 40.0F;
  float PriceFontSize = 60.0F;
  /// Side of the coin icon, in reference units.
  float CoinSize = 64.0F;
  /// Sorting order of the canvas the factory makes when it is given none.
  int SortingOrder = 10;
};

}  // namespace CpiTemplate::Game::Scripts

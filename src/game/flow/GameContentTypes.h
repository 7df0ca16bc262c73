#pragma once
// The game's own screen identifiers, given to the navigation managers.

#include <string_view>

namespace CpiTemplate::Game::Scripts {

struct GameContentTypes {
  /// The result panel at the end of every level.
  static constexpr std::string_view GameOverPanel = "GameOverPanel";
  /// The panel shown while a level is played.
  static constexpr std::string_view InGamePanel = "InGamePanel";
  /// The panel shown until the GM client is ready.
  static constexpr std::string_view LoadingPanel = "LoadingPanel";
  /// The no-ads offer popup.
  static constexpr std::string_view NoAdsPopup = "NoAdsPopup";
};

}  // namespace CpiTemplate::Game::Scripts

#pragma once
// Content types of the game's common screens that the framework does not name.

#include <string_view>

namespace Game::ZelkorTemplates::UI::Common::Scripts {

struct CommonScreenTypes {
  /// The settings dialog (sound and vibration).
  static constexpr std::string_view SettingsPopup = "SettingsPopup";
  /// The notice with the privacy and terms links.
  static constexpr std::string_view ConsentOverlay = "ConsentOverlay";
  /// The dialog offering to remove advertisements.
  static constexpr std::string_view NoAdsPopup = "NoAdsPopup";
};

}  // namespace Game::ZelkorTemplates::UI::Common::Scripts

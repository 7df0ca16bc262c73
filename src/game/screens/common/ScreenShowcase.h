#pragma once
// Testers' and designers' shortcut to the common screens: opens one of them
// by name through the same path the game uses (the GM client's events, the
// connectivity monitor, the popup line), for checks and screenshots.
// Names: "settings", "update-required", "tracking", "no-connection",
// "consent", "no-ads", "ads-not-ready", "loading".

#include <string_view>
#include <vector>

namespace Game::ZelkorTemplates::UI::Common::Scripts {

struct ScreenShowcase {
  /// The names Open knows.
  static const std::vector<std::string_view>& Names();
  /// Opens the named screen; false (and nothing happens) for an unknown name.
  static bool Open(std::string_view name);
};

}  // namespace Game::ZelkorTemplates::UI::Common::Scripts
